// "calender.txt": reading, writing and the two lookups.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "files/CalendarFile.h"
#include "calendar/CalendarLookup.h"
#include "text/Messages.h"
#include "text/TextFile.h"
#include "TestSupport.h"

using namespace rotamint;
using namespace rotamint::test;

TEST(CalendarFile, ReadsLinesByBytePosition) {
    TempDir dir;
    // Byte 9 is not examined; bytes after 10 are ignored; a mark 2 stays 2.
    dir.write("calender.txt", "20050401,0\r\n20050402;1xyz\r\n20050403,2");
    auto s = newStore();
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    // CalMax is the index of the last filled entry, not a count: three lines give 2, and the entry
    // after it stays blank.
    EXPECT_EQ(s->CalMax, 2);
    EXPECT_EQ(s->CalFirstYmd, 20050401);
    EXPECT_EQ(s->CalLastYmd, 20050403);
    EXPECT_EQ(s->CalTable[1], (CalDay{20050402, 1}));
    EXPECT_EQ(s->CalTable[2], (CalDay{20050403, 2}));
    EXPECT_EQ(s->CalTable[3], (CalDay{0, 0}));
}

// Ten bytes before a CR LF are most lines, and are read without a search for an earlier CR
// when they are digits and a comma; every other ten bytes there must read as any line does.
TEST(CalendarFile, TenBytesBeforeALineEndReadAsAnyLine) {
    struct Case {
        std::string second;  // the second line's bytes before its CR LF
        bool ok;
        CalDay day;  // the second day when ok
    };
    const Case cases[] = {
        {"20050402,1", true, {20050402, 1}},
        {"20050402;1", true, {20050402, 1}},     // byte 9 is not examined
        {"20050402\n1", true, {20050402, 1}},    // a lone LF stays inside the line
        {"20050402\r1", false, {}},              // the line ends at the CR: too short
        {"20050402,\r", false, {}},
        {"2005040\x1A,1", false, {}},            // the end mark ends the file inside the line
        {"20050402,x", false, {}},
        {"20050431,1", false, {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("calender.txt", "20050401,0\r\n" + c.second + "\r\n20050403,2\r\n");
        auto s = newStore();
        const StoreResult r = CalLoad(*s, dir.path());
        SCOPED_TRACE(c.second);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(s->CalTable[0], (CalDay{20050401, 0}));
        if (c.ok) {
            EXPECT_EQ(s->CalMax, 2);
            EXPECT_EQ(s->CalTable[1], c.day);
            EXPECT_EQ(s->CalTable[2], (CalDay{20050403, 2}));
        } else {
            EXPECT_EQ(s->CalMax, 0);
        }
    }
}

TEST(CalendarFile, BadLinesFailTheLoadKeepingWhatWasRead) {
    const std::string bad[] = {
        "20050401,0\r\n\r\n",         // blank line
        "20050401,0\r\n2005040,1\r\n",  // short line
        "20050401,0\r\n2005O402,1\r\n",  // letter in the date
        "20050401,0\r\n20050402,x\r\n",  // no mark
        // Integers that are no date: written back unpadded they would fail every later load.
        "20050401,0\r\n00000001,1\r\n",
        "20050401,0\r\n+2026020,0\r\n",
        "20050401,0\r\n20261340,0\r\n",
        "20050401,0\r\n20050230,0\r\n",
        "20050401,0\r\n-0050402,0\r\n",
        "20050401,0\r\n21000229,0\r\n",  // not a leap year
        "20050401,0\r\n20050402,+\r\n",
    };
    for (const auto& bytes : bad) {
        TempDir dir;
        dir.write("calender.txt", bytes);
        auto s = newStore();
        // The markers 11 and 22 show how far a failed load gets: the good line and CalMax are
        // already in the store, while the first and last dates keep their old values. After a
        // failure those two dates therefore do not describe the table.
        s->CalFirstYmd = 11;
        s->CalLastYmd = 22;
        const auto r = CalLoad(*s, dir.path());
        EXPECT_FALSE(r.ok()) << bytes;
        EXPECT_EQ(r.message, msg::calendarLoad());
        // The detail names the file and the line, with its bytes.
        EXPECT_NE(r.detail.find("calender.txt"), std::string::npos) << r.detail;
        EXPECT_NE(r.detail.find(S("2行目: ")), std::string::npos) << r.detail;
        EXPECT_EQ(s->CalMax, 0);  // the first line stays
        EXPECT_EQ(s->CalFirstYmd, 11);
        EXPECT_EQ(s->CalLastYmd, 22);
    }
    TempDir empty;
    auto s = newStore();
    EXPECT_FALSE(CalLoad(*s, empty.path()).ok());  // missing file
}

TEST(CalendarFile, EmptyFileEmptiesAndLongFileStopsAt15000) {
    TempDir dir;
    dir.write("calender.txt", "");
    auto s = newStore();
    // The stale 5 proves that an empty file resets the store; -1 is the empty state, which keeps
    // CalMax + 1 equal to the number of days.
    s->CalMax = 5;
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    EXPECT_EQ(s->CalMax, -1);
    EXPECT_EQ(s->CalFirstYmd, 0);

    std::string big;
    Date d = Date::fromCivil(2000, 1, 1);
    // These are two days more than the table holds. Index 0 is 1 January 2000, so the last kept
    // entry is the date 14999 days later.
    for (int i = 0; i < 15002; ++i, d = d.addDays(1)) big += std::to_string(d.ymd()) + ",0\r\n";
    dir.write("calender.txt", big);
    const auto r = CalLoad(*s, dir.path());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s->CalMax, 14999);
    EXPECT_EQ(s->CalLastYmd, Date::fromCivil(2000, 1, 1).addDays(14999).ymd());
    // The two days beyond are reported, and a save does not quietly drop them from the file.
    ASSERT_EQ(r.notKept.size(), 1u);
    EXPECT_NE(r.notKept[0].find(S("15001行目以降")), std::string::npos);
    EXPECT_TRUE(s->CalFile.lostAtLoad());
    // The plain save leaves the file alone until the caller consents to the loss. The consented
    // save writes the kept days and clears the flag, so the plain save after it goes through.
    const auto refused = CalSave(*s, dir.path());
    EXPECT_EQ(refused.kind, StoreResult::Kind::LostAtLoad);
    EXPECT_EQ(refused.message, msg::lostAtLoad());
    EXPECT_EQ(dir.read("calender.txt"), big);
    ASSERT_TRUE(CalSaveConsented(*s, dir.path(), {.writeDespiteLoss = true}).ok());
    EXPECT_FALSE(s->CalFile.lostAtLoad());
    EXPECT_TRUE(CalSave(*s, dir.path()).ok());  // what is on disk now is what was kept
}

TEST(CalendarFile, OddFilesAreNamedAndTheirSaveAsks) {
    // A bare LF does not end a line for the loader, so the first file is one long line: its first
    // ten bytes give 1 April and the other two days are surplus. In the second file both days are
    // read and just the text after the mark is lost.
    const struct {
        const char* name;
        std::string bytes;
        const char* note;
        int days;
    } cases[] = {
        {"LF line ends", "20050401,0\n20050402,1\n20050403,0\n", "LF だけ", 1},
        {"bytes after the mark", "20050401,0\r\n20050402,1 holiday\r\n", "2行目: 11バイト目以降", 2},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("calender.txt", c.bytes);
        auto s = newStore();
        const auto r = CalLoad(*s, dir.path());
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_EQ(s->CalMax + 1, c.days) << c.name;
        ASSERT_FALSE(r.notKept.empty()) << c.name;
        EXPECT_NE(r.notKept[0].find(S(c.note)), std::string::npos) << c.name;
        EXPECT_NE(r.detail.find("calender.txt"), std::string::npos) << c.name;
        EXPECT_EQ(CalSave(*s, dir.path()).kind, StoreResult::Kind::LostAtLoad) << c.name;
        EXPECT_EQ(dir.read("calender.txt"), c.bytes) << c.name;
    }
}

TEST(CalendarFile, YearsBelow1000ReloadAsTheSameDate) {
    TempDir dir;
    dir.write("calender.txt", "09991231,0\r\n10000101,1\r\n");
    auto s = newStore();
    // The date is held as an integer, so 0999-12-31 becomes 9991231, seven digits. The save has to
    // pad it to eight, or the mark would leave byte 10 and the next load would fail.
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    ASSERT_TRUE(CalSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("calender.txt"), "09991231,0\r\n10000101,1\r\n");
}

TEST(CalendarFile, LoadFailuresSayWhatAndWhere) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "TobanData");
    // A folder with the file's own name makes the path exist without being a file. A missing
    // folder, a missing file and this case must each give their own reason.
    std::filesystem::create_directory(dir.path() / "TobanData" / "calender.txt");
    const struct {
        std::filesystem::path folder;
        const char* reason;
    } cases[] = {
        {dir.path() / "nothing-here", "データフォルダがありません"},
        {dir.path(), "ファイルがありません"},
        {dir.path() / "TobanData", "フォルダです"},
    };
    for (const auto& c : cases) {
        auto s = newStore();
        const auto r = CalLoad(*s, c.folder);
        EXPECT_EQ(r.message, msg::calendarLoad());  // the box's text is unchanged
        EXPECT_NE(r.detail.find(S("ファイル: ") + (c.folder / "calender.txt").string()), std::string::npos) << r.detail;
        EXPECT_NE(r.detail.find(S(c.reason)), std::string::npos) << r.detail;
    }
}

TEST(CalendarFile, SavesBackByteForByte) {
    TempDir dir;
    const std::string bytes = "20050401,0\r\n20050402,1\r\n20050403,1\r\n";
    dir.write("calender.txt", bytes);
    auto s = newStore();
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    ASSERT_TRUE(CalSave(*s, dir.path()).ok());
    EXPECT_EQ(dir.read("calender.txt"), bytes);
}

TEST(CalendarFile, TheWrittenTextIsEveryDayAsPrintfWritesIt) {
    // Written digit by digit where the day has its usual form (the year and month kept from the
    // day before while they stay); any other value (a store filled by hand) still as "%08d,%d"
    // CR LF. Then the full 15000 days, months and years changing and coming back, so the text
    // crosses the edges of the pieces it is written in.
    auto s = newStore();
    std::vector<CalDay> days = {{20050401, 0}, {1, 9},        {99999999, 10},  {-5, -1},        {100000000, 2147483647},
                                {0, -2147483647 - 1}, {-2147483647 - 1, 123}, {2147483647, 7}, {19991231, 1},
                                {20050430, 0}, {20050530, 1}, {20050430, 2}, {-20050431, 0}, {20050432, 0},
                                {10005, 1}, {10105, 1}, {1010105, 1}};
    for (int i = 0; days.size() < kCalendarSize; ++i)
        days.push_back({(1990 + i / 400) * 10000 + (i / 31 % 12 + 1) * 100 + i % 31 + 1, i % 3 == 0 ? 1 : i % 7});
    std::string expected;
    for (const CalDay& d : days) {
        s->CalTable[static_cast<size_t>(++s->CalMax)] = d;
        char line[48];
        std::snprintf(line, sizeof line, "%08d,%d\r\n", static_cast<int>(d.Ymd), static_cast<int>(d.Holiday));
        expected += line;
    }
    EXPECT_EQ(calendarBytes(*s), expected);
    std::vector<std::string> pieces;
    calendarPieces(*s, [&pieces](std::string_view p) { pieces.emplace_back(p); });
    EXPECT_GT(pieces.size(), 1u);
    s->CalMax = -1;
    EXPECT_EQ(calendarBytes(*s), "");
}

TEST(CalendarFile, SaveIntoAMissingFolderReportsTheFailure) {
    auto s = newStore();
    const auto r = CalSave(*s, "/nonexistent/rotamint/TobanData");
    EXPECT_FALSE(r.ok());
    // Searching from position 0 makes this a prefix test: the fixed text, a lone CR, then a
    // bracketed reason that closes the message.
    EXPECT_EQ(r.message.rfind(msg::calendarSave() + "\r[", 0), 0u);
    EXPECT_EQ(r.message.back(), ']');
}

TEST(CalendarFile, Lookups) {
    auto s = newStore();
    EXPECT_FALSE(DayCheck(*s, Date::fromCivil(2005, 4, 1)));  // nothing loaded
    EXPECT_FALSE(KhnLink(*s, Date::fromCivil(2005, 4, 1)));
    TempDir dir;
    dir.write("calender.txt", "20050401,0\r\n20050402,1\r\n20050403,1\r\n");
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    EXPECT_TRUE(DayCheck(*s, Date::fromCivil(2005, 4, 1)));
    EXPECT_TRUE(DayCheck(*s, Date::fromCivil(2005, 4, 3)));
    EXPECT_FALSE(DayCheck(*s, Date::fromCivil(2005, 4, 4)));
    // The two ends differ: a date before the calendar is taken to entry 0, while one past its end
    // finds none.
    EXPECT_EQ(KhnLink(*s, Date::fromCivil(2005, 3, 1)), 0);  // before the first day
    EXPECT_EQ(KhnLink(*s, Date::fromCivil(2005, 4, 3)), 2);  // the last day
    EXPECT_FALSE(KhnLink(*s, Date::fromCivil(2005, 4, 4)));  // after it
}

// A calendar that runs backwards loads (the window shows it for repair), but every count over a
// range of it is wrong: the check names the first line out of order.
TEST(CalendarFile, OrderFaultNamesTheFirstLineThatDoesNotRunForwards) {
    const struct {
        const char* name;
        const char* bytes;
        int line;  // 0: in order
        const char* message;
    } cases[] = {
        {"forwards, with a gap", "20050401,0\r\n20050402,0\r\n20050405,1\r\n", 0, ""},
        {"one day", "20050401,0\r\n", 0, ""},
        {"backwards at line 3", "20050401,0\r\n20050402,0\r\n20050331,0\r\n20050301,0\r\n", 3,
         "カレンダーの 3行目: 2005/03/31 が前の行の 2005/04/02 より前の日付です（日付は古い順に並べてください）"},
        {"a day twice", "20050401,0\r\n20050401,1\r\n", 2,
         "カレンダーの 2行目: 2005/04/01 が前の行と同じ日付です（1日は1行だけにしてください）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("calender.txt", c.bytes);
        auto s = newStore();
        ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
        const auto fault = calendarOrderFault(*s);
        // Lines count from 1, which leaves 0 free to mean no fault.
        EXPECT_EQ(fault ? fault->line : 0, c.line);
        if (fault) {
            EXPECT_EQ(toUtf8(calendarOrderMessage(*fault)), c.message);
        }
    }
}

// The day's eight digits are read eight bytes at a time: every date of a span reads back as
// written, and a byte next to the digits' range anywhere among the eight fails the line.
TEST(CalendarFile, EightDigitsReadAsTheyAreWritten) {
    std::string text;
    std::vector<int32_t> days;
    for (const int32_t y : {1, 999, 1900, 1999, 2000, 2024, 2100, 2400, 9999})
        for (int32_t m = 1; m <= 12; ++m)
            for (int32_t d = 1; d <= 31; ++d) {
                const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
                const int32_t inMonth = m == 2 ? 28 + leap : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
                if (d > inMonth) continue;
                char line[16];
                std::snprintf(line, sizeof line, "%04d%02d%02d,%d\r\n", y, m, d, d % 3);
                text += line;
                days.push_back(y * 10000 + m * 100 + d);
            }
    TempDir dir;
    dir.write("calender.txt", text);
    auto s = newStore();
    ASSERT_TRUE(CalLoad(*s, dir.path()).ok());
    ASSERT_EQ(s->CalMax + 1, static_cast<int>(days.size()));
    for (size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(s->CalTable[i].Ymd, days[i]);
        EXPECT_EQ(s->CalTable[i].Holiday, static_cast<int32_t>(days[i] % 100 % 3));
    }

    for (size_t at = 0; at < 8; ++at)
        for (const int b : {0x2F, 0x3A, 0x3F, 0x20, 0x00, 0xB0, 0xB9, 0xF9, 0xFA, 0xFF}) {
            std::string line = "20240229,0";
            line[at] = static_cast<char>(static_cast<unsigned char>(b));
            TempDir bad;
            bad.write("calender.txt", "20240228,0\r\n" + line + "\r\n");
            auto t = newStore();
            EXPECT_FALSE(CalLoad(*t, bad.path()).ok()) << at << " " << b;
            EXPECT_EQ(t->CalMax, 0);
        }
    for (const char* noDay : {"19000229,0", "20230229,0", "20240230,0", "20240431,0", "20241301,0", "20240001,0",
                              "20240100,0", "00001231,0"}) {
        TempDir bad;
        bad.write("calender.txt", std::string(noDay) + "\r\n");
        auto t = newStore();
        EXPECT_FALSE(CalLoad(*t, bad.path()).ok()) << noDay;
    }
}

// Nearly every line holds the day after the one before, and such a line is taken by comparing its
// eight bytes with that day's text. Seeded calendars of such lines broken by every other kind
// (repeats, jumps, days that do not exist, another separator, bytes after the mark, an LF
// alone, short lines) load as reading every line's digits loads them.
TEST(CalendarFile, TheNextDaysTextReadsAsItsDigitsDo) {
    struct Plain {
        bool ok = true;
        std::vector<CalDay> days;
    };
    auto plainRead = [](std::string_view bytes) {
        Plain r;
        for (const std::string_view line : splitLines(bytes)) {
            if (r.days.size() == static_cast<size_t>(kCalendarSize)) break;
            bool digits = line.size() >= 10;
            int32_t v = 0;
            for (size_t k = 0; digits && k < 8; ++k) {
                digits = line[k] >= '0' && line[k] <= '9';
                v = v * 10 + (line[k] - '0');
            }
            const std::chrono::year_month_day date{std::chrono::year(v / 10000), std::chrono::month(static_cast<unsigned>(v / 100 % 100)),
                                                   std::chrono::day(static_cast<unsigned>(v % 100))};
            if (!digits || v / 10000 < 1 || !date.ok() || line[9] < '0' || line[9] > '9') {
                r.ok = false;
                break;
            }
            r.days.push_back(CalDay{v, line[9] - '0'});
        }
        return r;
    };
    uint32_t state = 7;
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    const Date starts[] = {Date::fromCivil(1899, 12, 25), Date::fromCivil(1999, 12, 20), Date::fromCivil(2096, 2, 20),
                           Date::fromCivil(2400, 2, 25), Date::fromCivil(9999, 12, 20)};
    for (int round = 0; round < 40; ++round) {
        Date d = starts[static_cast<size_t>(round) % std::size(starts)];
        const int lines = round == 0 ? kCalendarSize + 200 : 400 + static_cast<int>(next() % 3000);
        std::string text;
        for (int i = 0; i < lines && d.year() <= 9999; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%08d,%d", static_cast<int>(d.ymd()), static_cast<int>(next() % 2));
            std::string l = line, end = "\r\n";
            const uint32_t kind = round == 0 ? 99 : next() % 200;
            if (kind == 0) l[7] = static_cast<char>('0' + next() % 10);    // maybe another day, maybe none
            else if (kind == 1) l.replace(6, 2, next() % 2 ? "00" : "32");  // no day
            else if (kind == 2) l[8] = ';';
            else if (kind == 3) l += "0xyz";
            else if (kind == 4) end = "\n";                                 // joins the next line
            else if (kind == 5 && round % 4 == 0) l.resize(next() % 10);    // fails the load
            else if (kind == 6) l[next() % 10] = static_cast<char>("\x1A\r:/"[next() % 4]);
            text += l + end;
            const uint32_t step = next() % 40;
            d = d.addDays(step == 0 ? 0 : step == 1 ? -1 : step == 2 ? static_cast<int>(next() % 400) : 1);
        }
        TempDir dir;
        dir.write("calender.txt", text);
        auto s = newStore();
        const StoreResult r = CalLoad(*s, dir.path());
        const Plain want = plainRead(text);
        SCOPED_TRACE(round);
        ASSERT_EQ(r.ok(), want.ok);
        ASSERT_EQ(s->CalMax + 1, static_cast<int>(want.days.size()));
        for (size_t i = 0; i < want.days.size(); ++i) ASSERT_EQ(s->CalTable[i], want.days[i]) << i;
    }
    // The text that would come next where no such day exists.
    for (const auto& [before, after] : {std::pair{"19000228", "19000229"}, {"20230228", "20230229"}, {"20240229", "20240230"},
                                        {"20240430", "20240431"}, {"20241231", "20241232"}, {"20241231", "20241301"},
                                        {"20240131", "20240132"}, {"20240109", "2024010:"}, {"99991231", "00000101"}}) {
        TempDir dir;
        dir.write("calender.txt", std::string("20240101,0\r\n") + before + ",0\r\n" + after + ",0\r\n");
        auto s = newStore();
        EXPECT_FALSE(CalLoad(*s, dir.path()).ok()) << after;
        EXPECT_EQ(s->CalMax, 1) << after;
    }
}
