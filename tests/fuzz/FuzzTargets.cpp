#include "FuzzTargets.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "files/CalendarFile.h"
#include "files/FolderLoad.h"
#include "files/GroupStoreFiles.h"
#include "files/SubstituteFile.h"
#include "substitutes/DutyRange.h"
#include "substitutes/Substitutes.h"
#include "views/Exports.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "text/TextFile.h"
#include "text/UserError.h"
#include "files/Validation.h"
#include "views/ViewRows.h"
#include "views/WheelRows.h"

namespace rotamint::fuzz {
namespace {

#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

// One private folder per process, reused for every input.
const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "rotamint-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void put(const char* name, std::string_view bytes) {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string get(const char* name) {
    std::string error;
    auto bytes = readWholeFile(folder() / name, error);
    FUZZ_CHECK(bytes.has_value());
    return *bytes;
}

std::unique_ptr<Store> freshStore() {
    auto s = std::make_unique<Store>();
    s->InitBlank(Date::fromCivil(2026, 12, 1));
    return s;
}

void tablesIntact(const Store& s) {
    FUZZ_CHECK(s.CalMax >= -1 && s.CalMax < kCalendarSize);
    FUZZ_CHECK(s.MemCount >= 0 && s.MemCount <= kMaxMembers);
    FUZZ_CHECK(s.MemTable[kMaxMembers].empty());
    FUZZ_CHECK(s.TobCount >= 0 && s.TobCount <= kMaxGroups);
    FUZZ_CHECK(s.TobTable[kMaxGroups] == s.TobBlank());
    for (int k = 0; k < s.TobCount; ++k) FUZZ_CHECK(s.TobTable[static_cast<size_t>(k)].RowCount <= kRowSlots);
}

// Whether a member save would go ahead: its groups, renumbered as it renumbers them, pass the
// group checks.
bool passesMemberSaveChecks(const Store& s) {
    auto groups = std::make_unique<std::array<TobData, kGroupSlots>>(s.TobTable);
    renumberMemberLists(*groups, s.TobCount, s);
    return !TobCheck(*groups, s.TobCount, s);
}

// Whatever loads is written so that it loads again, and the second save writes the same bytes
// as the first: load -> save -> load -> save is a fixed point.
void fixedPoint(const char* name, const std::function<StoreResult(Store&)>& load,
                const std::function<StoreResult(Store&)>& save) {
    auto s = freshStore();
    if (!load(*s).ok()) return;
    tablesIntact(*s);
    FUZZ_CHECK(save(*s).ok());
    const std::string once = get(name);
    auto again = freshStore();
    const StoreResult reloaded = load(*again);
    FUZZ_CHECK(reloaded.ok());
    // What a save writes, a load keeps whole: at most the file's encoding is still remarked on.
    FUZZ_CHECK(reloaded.notKept == formatNotes(once));
    FUZZ_CHECK(save(*again).ok());
    if (const std::string twice = get(name); twice != once) {
        std::fprintf(stderr, "%s: the second save differs\n--- first (%zu bytes)\n%s\n--- second (%zu bytes)\n%s\n", name,
                     once.size(), once.c_str(), twice.size(), twice.c_str());
        std::abort();
    }
}

// The writers' bytes, put in place without the flushes of a real save (which would slow the
// fuzzers a hundredfold); the whole-folder target runs the real saves.
StoreResult writeBack(const char* name, const std::string& bytes) {
    put(name, bytes);
    return StoreResult::success();
}

void calendarRoundTrip() {
    fixedPoint(
        "calender.txt", [](Store& s) { return CalLoad(s, folder()); },
        [](Store& s) { return writeBack("calender.txt", calendarBytes(s)); });
}
void memberRoundTrip() {
    fixedPoint(
        "member.txt", [](Store& s) { return MemLoad(s, folder()); },
        [](Store& s) { return writeBack("member.txt", memberBytes(s)); });
}
void groupRoundTrip() {
    fixedPoint(
        "toban.txt", [](Store& s) { return TobLoad(s, folder()); },
        [](Store& s) { return writeBack("toban.txt", groupBytes(s.TobTable, s.TobCount)); });
}

// The folder the substitutes are read against: members 1..5, sixty days from 2026-04-01 with
// weekend holidays, a day group "G" of three rows, a group titled with a full-width space (which
// a title in the file matches without it) whose teams list member 1 twice, and a month group.
const Store& substituteFolder() {
    static const auto store = [] {
        auto s = freshStore();
        for (const char* name : {"A", "B", "C", "D", "E"}) s->MemTable[static_cast<size_t>(s->MemCount++)] = name;
        const Date first = Date::fromCivil(2026, 4, 1);
        for (int i = 0; i < 60; ++i) {
            const Date d = first.addDays(i);
            s->CalTable[static_cast<size_t>(i)] = {d.ymd(), d.weekday() == 1 || d.weekday() == 7 ? 1 : 0};
        }
        s->CalMax = 59;
        s->CalFirstYmd = s->CalTable[0].Ymd;
        s->CalLastYmd = s->CalTable[59].Ymd;
        auto group = [&](const char* title, int32_t unit, int32_t holidays, std::vector<std::string> members) {
            TobData& g = s->TobTable[static_cast<size_t>(s->TobCount++)];
            g.Title = title;
            g.StartDate = first.addDays(2);
            g.Interval = 1;
            g.CycleUnit = unit;
            g.HolidayRule = holidays;
            for (const std::string& m : members) {
                const auto r = static_cast<size_t>(g.RowCount++);
                g.TobanNames[r] = "D" + std::to_string(r);
                g.HanNames[r] = "T" + std::to_string(r);
                g.HanMembers[r] = m;
            }
        };
        group("G", kUnitDays, 1, {"1", "2,3", "4,5"});
        group("H\x81\x40H", kUnitDays, 0, {"1,4,1", "1,5"});
        group("M", kUnitMonths, 0, {"1", "2"});
        return s;
    }();
    return *store;
}

}  // namespace

void substituteInput(std::string_view bytes) {
    put("daiko.txt", bytes);
    auto s = std::make_unique<Store>(substituteFolder());
    if (!SubLoad(*s, folder()).ok()) return;
    tablesIntact(*s);
    const auto& entries = s->Subs.entries;
    // What is kept is what the file's rules allow.
    FUZZ_CHECK(entries.size() <= kMaxSubstitutes);
    for (const Substitute& e : entries) {
        FUZZ_CHECK(e.from <= e.to);
        FUZZ_CHECK(e.absent != e.cover);
        FUZZ_CHECK(!noteRefusal(e.note));
    }
    // Everything that reads them: check's findings, the views, the exports, the tally. A group
    // the views refuse throws UserError; nothing else may escape.
    auto refusable = [](auto&& f) {
        try {
            f();
        } catch (const UserError&) {
        }
    };
    forEachSubstituteWarning(*s, [](std::string&&) {});
    const DateTime now{Date::fromCivil(2026, 4, 1), 9, 0, 0};
    for (const Date d : {Date::fromCivil(2026, 4, 3), Date::fromCivil(2026, 4, 20), Date::fromCivil(2026, 5, 29)}) {
        refusable([&] { writeOnDutyText(*s, d, [](std::string_view) {}); });
        refusable([&] { dutyViewRows(*s, d); });
        for (int g = 0; g < s->TobCount; ++g) refusable([&] { dutyTableText(*s, g, d, now); });
        for (int m = 0; m < s->MemCount; ++m) {
            refusable([&] { personViewRows(*s, d, m); });
            refusable([&] { personalTableText(*s, m, d, now); });
        }
    }
    refusable([&] { tallyDuties(*s, Date::fromCivil(2026, 4, 1), Date::fromCivil(2026, 5, 30)); });
    // The lookup and the overlaps agree with their plain definitions (on inputs small enough to
    // ask them that way).
    if (entries.size() <= 64) {
        std::vector<std::pair<int, int>> overlaps;
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                if (groupTitleKey(entries[i].group) == groupTitleKey(entries[j].group) &&
                    entries[i].absent == entries[j].absent && entries[i].from <= entries[j].to && entries[j].from <= entries[i].to)
                    overlaps.emplace_back(static_cast<int>(i), static_cast<int>(j));
        FUZZ_CHECK(overlappingSubstitutes(*s) == overlaps);
        const SubIndex index(*s);
        for (size_t i = 0; i < entries.size(); ++i) {
            const int g = substituteGroupIndex(*s, entries[i].group);
            for (const Date d : {entries[i].from, entries[i].to}) {
                int latest = -1;
                for (size_t k = 0; k < entries.size(); ++k)
                    if (substituteGroupIndex(*s, entries[k].group) == g && entries[k].absent == entries[i].absent &&
                        entries[k].from <= d && d <= entries[k].to)
                        latest = static_cast<int>(k);
                FUZZ_CHECK(g < 0 || index.find(g, d, entries[i].absent) == latest);
            }
        }
    }
    fixedPoint(
        "daiko.txt", [](Store& t) { return SubLoad(t, folder()); },
        [](Store& t) { return writeBack("daiko.txt", substituteBytes(t.Subs)); });
}

void calendarInput(std::string_view bytes) {
    put("calender.txt", bytes);
    calendarRoundTrip();
}

void memberInput(std::string_view bytes) {
    put("member.txt", bytes);
    memberRoundTrip();
}

void groupInput(std::string_view bytes) {
    put("toban.txt", bytes);
    groupRoundTrip();
}

void folderInput(std::string_view bytes) {
    const char* names[] = {"calender.txt", "member.txt", "toban.txt"};
    for (const char* name : names) {
        const size_t end = std::min(bytes.find(kFileMarker), bytes.size());
        put(name, bytes.substr(0, end));
        bytes.remove_prefix(std::min(bytes.size(), end + kFileMarker.size()));
    }
    auto s = freshStore();
    // The programs' order: calendar, members, groups, stopping at the first failure.
    if (!CalLoad(*s, folder()).ok() || !MemLoad(*s, folder()).ok() || !TobLoad(*s, folder()).ok()) {
        tablesIntact(*s);
        return;
    }
    tablesIntact(*s);
    TobCheck(*s);
    TobWarnings(*s);
    const DateTime now{Date::fromCivil(2026, 12, 1), 9, 0, 0};
    Date dates[] = {Date::fromCivil(2026, 12, 1), Date::fromCivil(1900, 1, 1), Date::fromCivil(2100, 6, 30)};
    if (s->CalMax >= 0)
        if (auto d = Date::fromYmd(s->CalTable[static_cast<size_t>(s->CalMax / 2)].Ymd)) dates[0] = *d;
    const RotationIndex cal(*s);
    // A view may refuse a group (a cycle of 0, a member that is not a number) with UserError,
    // the one exception the windows turn into a box; anything else escapes and is a fault.
    auto refusable = [](auto&& f) {
        try {
            f();
        } catch (const UserError&) {
        }
    };
    for (const Date d : dates) {
        refusable([&] { writeOnDutyText(*s, d, [](std::string_view) {}); });
        refusable([&] { dutyViewRows(*s, d); });
        for (int g = 0; g < s->TobCount && g < 5; ++g) {
            refusable([&] { dutyTableText(*s, g, d, now); });
            WheelRows rows;
            refusable([&] { TobanCheck(*s, cal, g, d, rows); });
        }
        for (int m = 0; m < s->MemCount && m < 3; ++m) {
            refusable([&] { personViewRows(*s, d, m); });
            refusable([&] { personalTableText(*s, m, d, now); });
        }
    }
    // What passes a member save's checks saves as a fixed point, all three files.
    if (!passesMemberSaveChecks(*s)) return;
    FUZZ_CHECK(CalSaveConsented(*s, folder(), SaveConsent::all()).ok());
    FUZZ_CHECK(MemSaveConsented(*s, folder(), SaveConsent::all()).ok());
    const std::string files[] = {get("calender.txt"), get("member.txt"), get("toban.txt")};
    auto again = freshStore();
    FUZZ_CHECK(CalLoad(*again, folder()).ok() && MemLoad(*again, folder()).ok() && TobLoad(*again, folder()).ok());
    FUZZ_CHECK(CalSaveConsented(*again, folder(), SaveConsent::all()).ok());
    FUZZ_CHECK(MemSaveConsented(*again, folder(), SaveConsent::all()).ok());
    for (int i = 0; i < 3; ++i) FUZZ_CHECK(get(names[i]) == files[i]);
}

namespace {

// name -> size and hash of every entry below dir, links by their target: what must not change.
std::string folderListing(const std::filesystem::path& dir) {
    std::string out;
    std::error_code ec;
    std::vector<std::string> lines;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string line = it->path().lexically_relative(dir).string() + " ";
        if (it->is_symlink()) line += "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_regular_file()) {
            std::string error;
            const auto bytes = readWholeFile(it->path(), error);
            line += std::to_string(bytes ? contentHash(*bytes) : 0);
        } else line += "other";
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

void recordInput(std::string_view bytes) {
    // A commit record and a file beside it, in a data folder next to someone else's folder.
    const size_t cut = std::min(bytes.find(kFileMarker), bytes.size());
    const std::string_view record = bytes.substr(0, cut);
    const std::string_view temp = bytes.substr(std::min(bytes.size(), cut + kFileMarker.size()));
    const auto root = folder() / "record";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    const auto data = root / "TobanData", outside = root / "outside";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(outside);
    auto write = [](const std::filesystem::path& p, std::string_view b) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
    };
    write(outside / "victim.txt", "someone else's\r\n");
    write(outside / "member.txt.~rotamint.00000000.1.AAAAAA.tmp", "B\r\nA\r\n");
    write(data / "calender.txt", "20260105,0\r\n");
    write(data / "member.txt", "A\r\nB\r\n");
    write(data / "toban.txt", "");
    write(data / "save.commit", record);
    write(data / "member.txt.~rotamint.00000000.1.AAAAAA.tmp", temp);
    const std::string outsideBefore = folderListing(outside), dataBefore = folderListing(data);

    auto s = freshStore();
    loadFolder(*s, data, LoadMode::ReadOnly);
    FUZZ_CHECK(folderListing(data) == dataBefore);
    loadFolder(*s, data, LoadMode::Repair);
    FUZZ_CHECK(folderListing(outside) == outsideBefore);
    // A completed record may only have moved the temporary over member.txt and removed itself.
    const std::string after = folderListing(data);
    if (after != dataBefore) {
        FUZZ_CHECK(!std::filesystem::exists(data / "save.commit"));
        FUZZ_CHECK(get("record/TobanData/member.txt") == temp);
    }
    GroupStoreSaveConsented(*s, data, SaveConsent::all());
    FUZZ_CHECK(folderListing(outside) == outsideBefore);
}

}  // namespace rotamint::fuzz
