#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "views/WheelGeometry.h"

namespace rotamint {
namespace {

using test::S;

// Half a font height per Shift_JIS byte: a stand-in for a proportional face that keeps the
// expected corners easy to work out by hand.
int halfWidth(const std::string& text, int fontHeight) { return static_cast<int>(text.size()) * fontHeight / 2; }

std::vector<WheelLine> linesOf(const WheelDrawing& d) {
    std::vector<WheelLine> out;
    for (const auto& item : d.items)
        if (const auto* l = std::get_if<WheelLine>(&item)) out.push_back(*l);
    return out;
}

std::vector<WheelText> textsOf(const WheelDrawing& d, WheelText::Kind kind, int row = -1) {
    std::vector<WheelText> out;
    for (const auto& item : d.items)
        if (const auto* t = std::get_if<WheelText>(&item); t && t->kind == kind && (row < 0 || t->row == row))
            out.push_back(*t);
    return out;
}

struct Fixture {
    std::unique_ptr<Store> store = test::newStore();
    WheelRows rows;
    Fixture() {
        const char* names[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺"};
        for (const char* n : names) store->MemTable[static_cast<size_t>(store->MemCount++)] = S(n);
    }
    WheelDrawing draw(int w, int h, int n) const { return wheelGeometry(w, h, n, rows, store->MemTable, halfWidth); }
};

TEST(WheelGeometry, RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {{291.5, 292}, {292.5, 292}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2},
                                            {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (const auto& [x, want] : cases) EXPECT_EQ(roundHalfEven(x), want) << x;
}

// The worked example of a 1000 x 700 client area with four rows.
TEST(WheelGeometry, ExampleOfFourRows) {
    Fixture f;
    f.rows.DispToban[0] = S("ゴミ捨");  // 6 bytes
    f.rows.DispMembers[0] = "1,2,3";    // three names of 4 bytes
    const WheelDrawing d = f.draw(1000, 700, 4);

    EXPECT_EQ(d.centerX, 500.0);
    EXPECT_EQ(d.centerY, 350.0);
    EXPECT_EQ(std::tie(d.rim.left, d.rim.top, d.rim.width, d.rim.height), std::make_tuple(83, 58, 833, 583));
    EXPECT_EQ(d.rim.penWidth, 2);
    EXPECT_FALSE(d.rim.filled);
    EXPECT_EQ(d.radius, 292);  // 291.5 to even
    EXPECT_EQ(std::tie(d.hub.left, d.hub.top, d.hub.width, d.hub.height), std::make_tuple(483, 338, 33, 23));
    EXPECT_TRUE(d.hub.filled);
    EXPECT_EQ(d.hub.fill, kWheelYellow);
    EXPECT_EQ(d.hub.outline, kWheelOlive);

    const auto lines = linesOf(d);
    ASSERT_EQ(lines.size(), 8u);  // a spoke and a tick per row
    const int spokeEnds[4][2] = {{500, 642}, {792, 350}, {500, 58}, {208, 350}};  // down, right, up, left
    for (int k = 0; k < 4; ++k) {
        const WheelLine& spoke = lines[static_cast<size_t>(2 * k)];
        EXPECT_EQ(std::tie(spoke.x1, spoke.y1, spoke.x2, spoke.y2),
                  std::make_tuple(500, 350, spokeEnds[k][0], spokeEnds[k][1])) << "spoke " << k;
        EXPECT_EQ(spoke.color, kWheelBlack);
    }
    const WheelLine& tick = lines[1];
    EXPECT_EQ(std::tie(tick.x1, tick.y1, tick.x2, tick.y2), std::make_tuple(500, 645, 500, 671));
    EXPECT_EQ(tick.color, kWheelSilver);

    const auto arrows = textsOf(d, WheelText::Kind::Arrow);
    ASSERT_EQ(arrows.size(), 4u);
    for (const auto& a : arrows) EXPECT_EQ(a.fontHeight, 39);
    // Radius 204.4 straight down; the 39 px wide arrow is centred: 19.5 rounds to 20.
    EXPECT_EQ(std::tie(arrows[0].x, arrows[0].y, arrows[0].rotation), std::make_tuple(480, 554, 0));
    EXPECT_EQ(arrows[1].rotation, 900);

    const auto duty = textsOf(d, WheelText::Kind::Duty, 0);
    ASSERT_EQ(duty.size(), 1u);
    EXPECT_EQ(duty[0].fontHeight, 25);
    EXPECT_EQ(duty[0].rotation, 450);
    EXPECT_DOUBLE_EQ(duty[0].radius, 1.01 * 292);

    const auto members = textsOf(d, WheelText::Kind::Member, 0);
    ASSERT_EQ(members.size(), 3u);
    // Drawn last member first.
    EXPECT_EQ(members[0].text, S("高橋"));
    EXPECT_EQ(members[2].text, S("佐藤"));
    const double radii[] = {202.4, 225.3, 248.2};
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(members[j].fontHeight, 24);
        EXPECT_NEAR(members[j].radius, radii[j], 0.05);
        EXPECT_EQ(members[j].color, kWheelRed);
        EXPECT_EQ(members[j].rotation, 450);
    }
}

TEST(WheelGeometry, NoRowsDrawsOnlyRimAndHub) {
    Fixture f;
    const WheelDrawing d = f.draw(1000, 700, 0);
    EXPECT_TRUE(d.items.empty());
    EXPECT_EQ(d.rim.width, 833);
    EXPECT_EQ(d.hub.width, 33);
}

TEST(WheelGeometry, OneRowHasItsSectorAtTheTopUpsideDown) {
    Fixture f;
    f.rows.DispToban[0] = S("日直");
    f.rows.DispMembers[0] = "1";
    const WheelDrawing d = f.draw(1000, 700, 1);
    const auto lines = linesOf(d);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::tie(lines[0].x2, lines[0].y2), std::make_tuple(500, 350 + 292));
    const auto duty = textsOf(d, WheelText::Kind::Duty);
    ASSERT_EQ(duty.size(), 1u);
    EXPECT_EQ(duty[0].rotation, 1800);
    // At the top, rotated half a turn: the reference corner lies right of the centre line.
    const int tw = 4 * duty[0].fontHeight / 2;
    EXPECT_EQ(duty[0].x, 500 + roundHalfEven(tw / 2.0));
    EXPECT_EQ(duty[0].y, 350 - roundHalfEven(1.01 * 292));
    const auto members = textsOf(d, WheelText::Kind::Member);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].rotation, 1800);
    EXPECT_LT(members[0].y, 350);
}

TEST(WheelGeometry, WideWindowTakesItsRadiusFromTheHeight) {
    Fixture f;
    const WheelDrawing d = f.draw(1600, 600, 2);
    EXPECT_EQ(d.radius, 250);
    const auto lines = linesOf(d);
    EXPECT_EQ(std::tie(lines[0].x2, lines[0].y2), std::make_tuple(800, 550));
}

// Empty rows, as before a group's start: spokes, ticks and arrows, and no names.
TEST(WheelGeometry, EmptyRowsGiveNoNames) {
    Fixture f;
    const WheelDrawing d = f.draw(1000, 700, 3);
    EXPECT_EQ(linesOf(d).size(), 6u);
    EXPECT_EQ(textsOf(d, WheelText::Kind::Arrow).size(), 3u);
    EXPECT_TRUE(textsOf(d, WheelText::Kind::Member).empty());
    for (const auto& t : textsOf(d, WheelText::Kind::Duty)) EXPECT_EQ(t.text, "");
}

TEST(WheelGeometry, MemberColourFollowsTheDutyName) {
    Fixture f;
    f.rows.DispToban = {S("教室"), "", " \t", S("廊下")};
    f.rows.DispMembers = {"1", "2", "3", ""};
    const WheelDrawing d = f.draw(1000, 700, 4);
    EXPECT_EQ(textsOf(d, WheelText::Kind::Member, 0).at(0).color, kWheelRed);
    EXPECT_EQ(textsOf(d, WheelText::Kind::Member, 1).at(0).color, kWheelGrey);
    EXPECT_EQ(textsOf(d, WheelText::Kind::Member, 2).at(0).color, kWheelGrey);  // blanks only
    // A team without members: its sector holds the duty name alone.
    EXPECT_TRUE(textsOf(d, WheelText::Kind::Member, 3).empty());
    EXPECT_EQ(textsOf(d, WheelText::Kind::Duty, 3).at(0).text, S("廊下"));
}

// Items that are not a member number from 1 to 1000 never index the table; they are shown as
// written behind a question mark, and the names around them are still drawn.
TEST(WheelGeometry, OddMemberItemsAreShownNotLookedUp) {
    Fixture f;
    f.store->MemTable[999] = "";  // the last real slot
    const std::pair<const char*, std::string> cases[] = {
        {"0", S("？0")},          {"1001", S("？1001")}, {"-1", S("？-1")},
        {"abc", S("？abc")},      {"1.5", S("？1.5")},   {"99999999999", S("？99999999999")},
        {"1000", ""},             {"7", ""},             {"+2", S("鈴木")},
    };
    for (const auto& [item, shown] : cases) {
        f.rows.DispToban[0] = S("教室");
        f.rows.DispMembers[0] = std::string("1,") + item + ",3";
        const WheelDrawing d = f.draw(1000, 700, 1);
        const auto members = textsOf(d, WheelText::Kind::Member);
        ASSERT_EQ(members.size(), 3u) << item;
        EXPECT_EQ(members[0].text, S("高橋")) << item;
        EXPECT_EQ(members[1].text, shown) << item;
        EXPECT_EQ(members[2].text, S("佐藤")) << item;
    }
    // A trailing comma leaves an empty item: it keeps its place.
    f.rows.DispMembers[0] = "1,";
    const auto members = textsOf(f.draw(1000, 700, 1), WheelText::Kind::Member);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].text, S("？"));
}

TEST(WheelGeometry, TinyAreaStillGivesAList) {
    Fixture f;
    f.rows.DispMembers[0] = "1";
    const WheelDrawing d = f.draw(0, 0, 2);
    EXPECT_EQ(d.radius, 0);
    EXPECT_EQ(linesOf(d).size(), 4u);
}

}  // namespace
}  // namespace rotamint
