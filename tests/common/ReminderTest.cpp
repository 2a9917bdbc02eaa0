// The reminders' core: the day's message from the view's rows, its texts and chat bodies against
// golden files, the mail, the members' addresses, the state file and the retry rules.
//
// The golden files are tests/data/remind/expected/<case>.<kind>; after a deliberate change of the
// texts (the wording of a substitute, say) run the tests with ROTAMINT_UPDATE_GOLDEN=1 to write
// them anew, then read the diff before committing it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "GoldenFiles.h"
#include "TestSupport.h"
#include "files/FolderLoad.h"
#include "reminders/ChatPayload.h"
#include "reminders/Delivery.h"
#include "reminders/MailMessage.h"
#include "reminders/MemberMail.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderState.h"
#include "views/ViewRows.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

namespace fs = std::filesystem;

fs::path remindDir() { return test::fixtureDir() / "remind"; }

std::unique_ptr<Store> remindStore() {
    auto store = test::newStore();
    const StoreResult r = loadFolder(*store, remindDir() / "TobanData", LoadMode::ReadOnly);
    EXPECT_TRUE(r.ok()) << toUtf8(r.message);
    return store;
}

// Decodes base64 (the mail's body and its encoded words), ignoring line ends.
std::string unbase64(std::string_view s) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : s) {
        const size_t v = alphabet.find(c);
        if (v == std::string::npos) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

struct GoldenCase {
    const char* name;
    Date date;
    std::vector<int> groups;
};

const std::vector<GoldenCase>& goldenCases() {
    static const std::vector<GoldenCase> cases = {
        {"substitute", Date::fromCivil(2026, 4, 15), {}},         // 佐藤 away, 田中 serves in his place
        {"holiday", Date::fromCivil(2026, 4, 29), {}},            // the calendar's holiday
        {"before-start", Date::fromCivil(2026, 3, 31), {1, 0}},   // 日直 starts on 04/01; the order given
        {"nothing", Date::fromCivil(2025, 12, 31), {}},           // no group has started
    };
    return cases;
}

TEST(ReminderGolden, TextsAndBodiesOfEveryCaseInEveryFormat) {
    const auto store = remindStore();
    const std::pair<const char*, ChatFormat> formats[] = {
        {"slack.json", ChatFormat::Slack}, {"teams.json", ChatFormat::Teams},
        {"googlechat.json", ChatFormat::GoogleChat}, {"text.txt", ChatFormat::Text}};
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const DayReminder day = dayReminder(*store, c.date, c.groups);
        EXPECT_EQ(day.empty(), std::string(c.name) == "nothing");
        for (const auto& [suffix, format] : formats) {
            SCOPED_TRACE(suffix);
            const ChatPayload p = chatPayload(day, format);
            test::expectGolden(remindDir() / "expected" / (std::string(c.name) + "." + suffix), p.body);
            if (format == ChatFormat::Text) {
                EXPECT_EQ(p.contentType, "text/plain; charset=UTF-8");
                continue;
            }
            // The bodies are JSON that carries the message's lines.
            const nlohmann::json j = nlohmann::json::parse(p.body);
            if (format == ChatFormat::Teams) {
                const auto& a = j.at("attachments").at(0);
                EXPECT_EQ(a.at("contentType"), "application/vnd.microsoft.card.adaptive");
                EXPECT_EQ(a.at("content").at("type"), "AdaptiveCard");
                EXPECT_EQ(a.at("content").at("body").at(0).at("text"), reminderDayText(day) + "の当番");
            } else {
                EXPECT_EQ(j.at("text").get<std::string>().find(reminderDayText(day)), 0u);
            }
        }
        // The team's mail and each member's, with the date and the id fixed.
        std::string mails;
        for (const auto& m : dutiesByMember(*store, day))
            mails += "== " + m.name + "\n" + memberSubject(day) + "\n" + memberText(day, m);
        test::expectGolden(remindDir() / "expected" / (std::string(c.name) + ".members.txt"), mails);
    }
    const auto day = dayReminder(*store, Date::fromCivil(2026, 4, 15), {});
    const MailHeaders h{"toban@example.jp", {"all@example.jp"}, reminderSubject(day), "Tue, 14 Apr 2026 17:00:00 +0900",
                        "<rotamint.20260415.0123456789abcdef@example.jp>"};
    test::expectGolden(remindDir() / "expected" / "substitute.mail.eml", mimeMessage(h, reminderText(day)));
}

TEST(Reminder, TheSubstituteServesInTheAbsentMembersPlaceAsTheViewWordsIt) {
    const auto store = remindStore();
    const Date day = Date::fromCivil(2026, 4, 15);
    const DayReminder r = dayReminder(*store, day, {0});
    ASSERT_EQ(r.groups.size(), 1u);
    const ReminderDuty& toilet = r.groups[0].duties.at(2);
    ASSERT_EQ(toilet.duty, "トイレ");
    const ServingMember& first = toilet.serving.at(0);
    EXPECT_EQ(first.number, 4);  // 田中 美咲
    EXPECT_EQ(first.inPlaceOf, 1);
    // The view's words for the place, whatever they are.
    const auto view = dutyViewRows(*store, day);
    const auto row = std::find_if(view.rows.begin(), view.rows.end(), [](const DutyViewRow& v) { return v.group == 0 && v.row == 2; });
    ASSERT_NE(row, view.rows.end());
    EXPECT_EQ(first.text, toUtf8(row->memberNames.at(0)));
    EXPECT_NE(first.text, "田中 美咲");
    EXPECT_FALSE(toilet.serving.at(1).inPlaceOf);

    // 田中 serves twice that day: in 佐藤's place and in her own team; 佐藤 not at all.
    const auto members = dutiesByMember(*store, r);
    const auto tanaka = std::find_if(members.begin(), members.end(), [](const MemberDuties& m) { return m.member == 4; });
    ASSERT_NE(tanaka, members.end());
    EXPECT_EQ(tanaka->lines.size(), 2u);
    EXPECT_TRUE(std::none_of(members.begin(), members.end(), [](const MemberDuties& m) { return m.member == 1; }));
}

TEST(Reminder, AGroupWhoseRotationCannotBeToldStopsTheWholeMessage) {
    auto store = remindStore();
    store->TobTable[1].Interval = 0;
    const Date day = Date::fromCivil(2026, 4, 15);
    EXPECT_THROW(dayReminder(*store, day, {}), UserError);
    EXPECT_THROW(dayReminder(*store, day, {1}), UserError);
    EXPECT_THROW(dayReminder(*store, day, {0, 2}), UserError);  // the view never reached group 2
    // A group the view had finished before it stopped is whole.
    EXPECT_EQ(dayReminder(*store, day, {0, 0}).groups.size(), 1u);
    // Before that group's start it is not asked, as the view does not ask it.
    EXPECT_NO_THROW(dayReminder(*store, Date::fromCivil(2026, 3, 31), {}));
}

TEST(Reminder, TheNextWorkingDayFollowsTheCalendar) {
    const auto store = remindStore();
    struct Case {
        Date today, next;
    } cases[] = {
        {Date::fromCivil(2026, 4, 14), Date::fromCivil(2026, 4, 15)},  // Tuesday: Wednesday
        {Date::fromCivil(2026, 4, 17), Date::fromCivil(2026, 4, 20)},  // Friday: Monday
        {Date::fromCivil(2026, 4, 28), Date::fromCivil(2026, 4, 30)},  // the 29th is a holiday
        {Date::fromCivil(2026, 6, 30), Date::fromCivil(2026, 7, 1)},   // past the calendar: tomorrow
    };
    for (const Case& c : cases) EXPECT_EQ(nextWorkingDay(*store, c.today), c.next) << c.today.text();
}

TEST(MailMessage, AddressesThatCouldCarryAHeaderOrACommandAreRefused) {
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"a@example.jp", true},         {"first.last+tag@sub.example.jp", true},
        {"", false},                    {"@example.jp", false},
        {"a@", false},                  {"a@b@c", false},
        {"a b@example.jp", false},      {"a@example.jp\r\nBcc: x@y.z", false},
        {"<a@example.jp>", false},      {"Name <a@example.jp>", false},
        {"a@example.jp,b@example.jp", false}, {"田中@example.jp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isMailAddress(c.address), c.ok) << c.address;
    MailHeaders h{"a@example.jp", {"b@example.jp\r\nBcc: c@example.jp"}, "s", "d", "<i@example.jp>"};
    EXPECT_THROW(mimeMessage(h, "x"), std::invalid_argument);
}

TEST(MailMessage, SubjectWordsAreShortWholeCharactersAndDecodeBack) {
    EXPECT_EQ(encodedHeaderText("Duty 2026/04/15"), "Duty 2026/04/15");
    std::string subject = "当番のお知らせ";
    for (int i = 0; i < 6; ++i) subject += " 田中 美咲（佐藤 太郎）";
    const std::string encoded = encodedHeaderText(subject);
    std::string decoded;
    size_t p = 0, words = 0;
    while ((p = encoded.find("=?UTF-8?B?", p)) != std::string::npos) {
        const size_t end = encoded.find("?=", p + 10);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end + 2 - p, 75u);
        const std::string part = unbase64(encoded.substr(p + 10, end - p - 10));
        // Each word holds whole characters: it converts on its own.
        EXPECT_EQ(toCp932(part).has_value(), true) << part;
        decoded += part;
        p = end + 2;
        ++words;
    }
    EXPECT_GT(words, 1u);
    EXPECT_EQ(decoded, subject);
    EXPECT_EQ(encoded.find('\n') == std::string::npos ? 0u : 1u, 1u);  // folded lines
}

TEST(MailMessage, TheBodyIsBase64OfCrLfLines) {
    const MailHeaders h{"a@example.jp", {"b@example.jp"}, "件名", "Tue, 14 Apr 2026 17:00:00 +0900", "<i@example.jp>"};
    const std::string mail = mimeMessage(h, "一行目\n.\n三行目\n");
    const size_t body = mail.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_NE(mail.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    EXPECT_EQ(unbase64(mail.substr(body + 4)), "一行目\r\n.\r\n三行目\r\n");
    for (size_t p = body + 4, e; p < mail.size(); p = e + 2) {
        e = mail.find("\r\n", p);
        EXPECT_LE(e - p, 76u);
    }
}

TEST(MailMessage, DateHeaderAndMessageIds) {
    const std::string date = mailDateHeader(0);
    EXPECT_EQ(date.size(), std::string("Thu, 01 Jan 1970 00:00:00 +0000").size()) << date;
    const Date d = Date::fromCivil(2026, 4, 15);
    EXPECT_NE(messageId(d, "a@x.jp", 1, "x.jp"), messageId(d, "b@x.jp", 1, "x.jp"));
    EXPECT_NE(messageId(d, "a@x.jp", 1, "x.jp"), messageId(d, "a@x.jp", 2, "x.jp"));
    EXPECT_EQ(messageId(d, "a@x.jp", 1, "x.jp").find("<rotamint.20260415."), 0u);
}

TEST(MemberMail, NamesMatchAsTheEditorsMatchThem) {
    const auto store = remindStore();
    // A heading, a BOM, quotes, full-width and missing spaces, an unknown name, a line that is
    // not name,address.
    const std::string csv = "\xEF\xBB\xBF" "名前,メール\r\n"
                            "佐藤 太郎,sato@example.jp\r\n"
                            "\"田中　美咲\", tanaka@example.jp\r\n"
                            "鈴木花子,\"suzuki@example.jp\"\n"
                            "\n"
                            "山田 花子,yamada@example.jp\r\n"
                            "高橋 健一\r\n"
                            "佐藤 太郎,other@example.jp\r\n";
    const MemberMail m = readMemberMail(*store, csv);
    EXPECT_EQ(m.address, (std::map<int64_t, std::string>{{1, "sato@example.jp"}, {2, "suzuki@example.jp"}, {4, "tanaka@example.jp"}}));
    ASSERT_EQ(m.warnings.size(), 3u);
    EXPECT_EQ(m.warnings[0].find("6行目: 「山田 花子」"), 0u) << m.warnings[0];
    EXPECT_EQ(m.warnings[1].find("7行目: "), 0u) << m.warnings[1];
    EXPECT_EQ(m.warnings[2].find("8行目: "), 0u) << m.warnings[2];

    // As a spreadsheet saves it in Shift_JIS.
    const MemberMail sjis = readMemberMail(*store, sj("伊藤 翔太,ito@example.jp\r\n"));
    EXPECT_EQ(sjis.address, (std::map<int64_t, std::string>{{5, "ito@example.jp"}}));
    EXPECT_EQ(csvFields(R"( "a, ""b""" ,c )"), (std::vector<std::string>{"a, \"b\"", "c"}));
}

TEST(ReminderState, RoundTripForgetAndRefusal) {
    test::TempDir dir;
    const fs::path path = dir.path() / "state.json";
    ReminderState s;
    std::string error;
    ASSERT_TRUE(s.load(path, error)) << error;  // no file: nothing sent yet
    const Date d = Date::fromCivil(2026, 4, 15);
    s.record(d, "chat /etc/rotamint/hook", {d.addDays(-1), 17, 0, 0});
    s.record(d, "chat /etc/rotamint/hook", {d.addDays(-1), 17, 5, 0});  // once
    s.record(d.addDays(-70), "mail a@example.jp", {d, 0, 0, 0});
    ASSERT_TRUE(s.save(path, error)) << error;
    ReminderState back;
    ASSERT_TRUE(back.load(path, error)) << error;
    EXPECT_EQ(back.entries().size(), 2u);
    EXPECT_TRUE(back.sent(d, "chat /etc/rotamint/hook"));
    EXPECT_FALSE(back.sent(d.addDays(1), "chat /etc/rotamint/hook"));
    back.forgetBefore(d.addDays(-60));
    EXPECT_EQ(back.entries().size(), 1u);
    // Nothing but the file itself is left in the folder (the temporary was renamed).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    for (const char* bad : {"", "{", "{\"sent\": 3}", "{\"sent\": [{\"day\": \"2026-13-01\", \"to\": \"x\"}]}"}) {
        dir.write("state.json", bad);
        ReminderState r;
        EXPECT_FALSE(r.load(path, error)) << bad;
        EXPECT_NE(error.find("state.json"), std::string::npos);
    }
}

TEST(ReminderState, ASecondRunWaitsForTheFirstToFinish) {
    test::TempDir dir;
    const fs::path path = dir.path() / "state.json";
    std::string error;
    auto first = ReminderStateLock::take(path, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(ReminderStateLock::take(path, std::chrono::milliseconds(0), error));
    EXPECT_NE(error.find("state.json.lock"), std::string::npos) << error;
    // The first run ends while the second waits: the second goes on.
    std::thread end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        first.reset();
    });
    auto second = ReminderStateLock::take(path, std::chrono::seconds(20), error);
    end.join();
    EXPECT_TRUE(second) << error;

    EXPECT_FALSE(ReminderStateLock::take(dir.path() / "missing" / "state.json", std::chrono::milliseconds(0), error));
}

TEST(Delivery, RetryWaitsDoubleUpToTheirCap) {
    RetryPolicy p;
    p.firstDelay = std::chrono::milliseconds(1000);
    p.maxDelay = std::chrono::milliseconds(5000);
    EXPECT_EQ(p.delayBefore(2).count(), 1000);
    EXPECT_EQ(p.delayBefore(3).count(), 2000);
    EXPECT_EQ(p.delayBefore(4).count(), 4000);
    EXPECT_EQ(p.delayBefore(5).count(), 5000);
    EXPECT_EQ(p.delayBefore(60).count(), 5000);
    for (long s : {408L, 425L, 429L, 500L, 502L, 503L, 599L}) EXPECT_TRUE(transientHttpStatus(s)) << s;
    for (long s : {200L, 301L, 400L, 401L, 403L, 404L, 410L}) EXPECT_FALSE(transientHttpStatus(s)) << s;
    EXPECT_TRUE(transientSmtpReply(421));
    EXPECT_TRUE(transientSmtpReply(451));
    EXPECT_FALSE(transientSmtpReply(550));
}

TEST(Delivery, OnlyTheHostOfAnAddressIsShown) {
    struct Case {
        const char* url;
        const char* host;
    } cases[] = {
        {"https://hooks.example.com/services/T000/B000/XXXXSECRET", "hooks.example.com"},
        {"https://Chat.Example.com:8443/v1/spaces/AAA/messages?key=SECRET&token=T", "chat.example.com"},
        {"smtp://user:SECRET@mail.example.jp:587", "mail.example.jp"},
        {"http://[::1]:8080/hook", "::1"},
        {"http://127.0.0.1:9/x", "127.0.0.1"},
        {"not a url SECRET", "(the address)"},
        {"https:///SECRET", "(the address)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownHost(c.url), c.host) << c.url;
        EXPECT_EQ(shownHost(c.url).find("SECRET"), std::string::npos);
    }
    EXPECT_TRUE(urlParts("smtp://u:p@h:25")->hasUserInfo);
    for (const char* h : {"localhost", "127.0.0.1", "127.1.2.3", "::1"}) EXPECT_TRUE(loopbackHost(h)) << h;
    for (const char* h : {"example.com", "127.example.com", "10.0.0.1", "::2"}) EXPECT_FALSE(loopbackHost(h)) << h;
}

}  // namespace
}  // namespace rotamint
