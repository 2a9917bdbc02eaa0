#pragma once
// The three in-memory stores with their fixed capacities: duty groups, members, calendar days.
// One Store per program, owned by its window (allocate it on the heap: it is about 1 MB).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/Date.h"
#include "text/TextFile.h"

namespace rotamint {

inline constexpr int kGroupSlots = 101;   // records 0..99 hold groups, record 100 is TobBlank
inline constexpr int kMaxGroups = 100;
inline constexpr int kRowSlots = 101;     // a group read from a file may fill all 101 slots
inline constexpr int kEditorMaxRows = 99;  // the editor adds rows only below this
inline constexpr int kMemberSlots = 1001;  // slot 1000 is always empty
inline constexpr int kMaxMembers = 1000;
inline constexpr int kCalendarSize = 15000;
// What the group file's reader keeps of a title and of a team's member list (bytes); the editors
// refuse longer input rather than let a save and a reload cut it.
inline constexpr size_t kMaxTitleBytes = 999;
inline constexpr size_t kMaxMemberListBytes = 9999;

inline constexpr int32_t kUnitDays = 1;
inline constexpr int32_t kUnitMonths = 28;

// One duty group.
struct TobData {
    // Provided, not defaulted: the defaulted one was compiled as a zero fill of the whole group
    // (9.7 KB) before its 303 strings were constructed over it. The initializers below still
    // set every field (StoreShape.AFreshStoreIsTheValueInitializedOne).
    TobData() noexcept {}
    std::string Title;
    Date StartDate;
    int32_t Interval = 0;
    int32_t CycleUnit = 0;    // 1 days; anything else counts months (28 as written)
    int32_t HolidayRule = 0;  // 1 skips the calendar's holidays when counting days
    int32_t RowCount = 0;
    std::array<std::string, kRowSlots> TobanNames;  // duty name of row r
    std::array<std::string, kRowSlots> HanNames;    // team name of row r
    std::array<std::string, kRowSlots> HanMembers;  // team's member numbers, "1,3,12"

    bool operator==(const TobData&) const = default;
};

struct CalDay {
    int32_t Ymd = 0;
    int32_t Holiday = 0;
    bool operator==(const CalDay&) const = default;
};

// What a program knows of one data file besides the table: the stamp taken when it was last read
// or written (to notice someone else's save in between), and what the last load did not keep
// (a save would write that loss back, so it asks first).
struct StoreFile {
    FileStamp stamp;
    std::vector<std::string> notKept;  // Shift_JIS lines; empty when the load kept everything
    bool recordBroken = false;         // the folder held a broken commit record (noted in notKept)
    bool lostAtLoad() const { return !notKept.empty(); }
};

// A substitute: on the days from..to, in the group titled `group`, member `absent` (A) does not
// serve; wherever A is listed in the team that holds one of the group's duties, member `cover`
// (B) serves instead. Members are numbers like the teams' lists (and renumbered with them); the
// group is its title, matched with spaces of either width ignored. A swap is two of these,
// linked by `swap`.
struct Substitute {
    std::string group;  // Shift_JIS, as stored
    Date from, to;      // whole days, from <= to
    int32_t absent = 0;  // A, 1-based member number
    int32_t cover = 0;   // B
    std::string note;    // Shift_JIS; never holds "[" or "]" (see files/SubstituteFile.h)
    // The two entries of a swap share a number above 0 (the other entry is the partner); 0: a
    // substitute of its own.
    int32_t swap = 0;
    bool operator==(const Substitute&) const = default;
};

// The fourth store: the substitutes in file order (a later entry wins where two name the same
// member, group and day). `present`: the folder held the file at the last load or save; without
// it nothing of the substitutes is written or shown.
struct SubTable {
    std::vector<Substitute> entries;
    bool present = false;
    bool loaded = false;  // SubLoad ran (a program that never loads them leaves their file alone)
};

// Every member of these structs has an initializer, so that a Store made without the zero fill
// of value-initialization (std::make_unique_for_overwrite) starts the same. Keep it so.
struct Store {
    std::array<TobData, kGroupSlots> TobTable;
    int TobCount = 0;

    std::array<std::string, kMemberSlots> MemTable;
    std::array<std::string, kMemberSlots> MemKeys;
    int MemCount = 0;
    // The member list the teams' lists and the substitutes are numbered against (member n is
    // entry n - 1): the names "member.txt" held when this program last read or wrote it. A
    // save that finds another list in the file carries the numbers over by these names.
    std::vector<std::string> MemNumbered;

    std::array<CalDay, kCalendarSize> CalTable{};
    int CalMax = -1;
    int32_t CalFirstYmd = 0;
    int32_t CalLastYmd = 0;

    StoreFile CalFile, MemFile, TobFile;

    SubTable Subs;
    StoreFile SubFile;

    TobData& TobBlank() { return TobTable[kMaxGroups]; }
    const TobData& TobBlank() const { return TobTable[kMaxGroups]; }

    // The start-up step before any load: the blank group starts on the day the program started,
    // and the spare member slot is empty.
    void InitBlank(Date today);
};

// The data folder the windows use: the current directory followed by "/TobanData".
std::filesystem::path DataFolder();

// The entries of the data folder that Rotamint owns: the four data files and the commit record of
// a save of several files (files/SaveCommit.h), with their temporaries (text/TextFile.h).
inline constexpr std::string_view kCalendarFileName = "calender.txt";
inline constexpr std::string_view kMemberFileName = "member.txt";
inline constexpr std::string_view kGroupFileName = "toban.txt";
inline constexpr std::string_view kSubstituteFileName = "daiko.txt";
inline constexpr std::string_view kCommitRecordName = "save.commit";
inline constexpr std::array<std::string_view, 4> kDataFileNames = {kCalendarFileName, kMemberFileName, kGroupFileName,
                                                                   kSubstituteFileName};
inline constexpr std::array<std::string_view, 5> kOwnFileNames = {kCalendarFileName, kMemberFileName, kGroupFileName,
                                                                  kSubstituteFileName, kCommitRecordName};
// Whether a bare name is one Rotamint owns in a data folder: a data file, the commit record, or a
// temporary of one of them (this build's form or an earlier build's).
bool isOwnFileName(std::string_view name);

inline std::filesystem::path calendarFile(const std::filesystem::path& dir) { return dir / "calender.txt"; }
inline std::filesystem::path memberFile(const std::filesystem::path& dir) { return dir / "member.txt"; }
inline std::filesystem::path groupFile(const std::filesystem::path& dir) { return dir / "toban.txt"; }
inline std::filesystem::path substituteFile(const std::filesystem::path& dir) { return dir / "daiko.txt"; }

}  // namespace rotamint
