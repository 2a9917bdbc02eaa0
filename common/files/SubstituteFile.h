#pragma once
// "daiko.txt": the substitutes, one a line, in the style of the other three files (Shift_JIS,
// CR LF after every line, atomic saves, the same load reports and refusals). A folder without
// the file has no substitutes, and nothing is written for it until one is added.
//
//   [日付]:2026/04/15[まで]:2026/04/15[本人]:3[代理]:5[メモ]:出張[グループ]:掃除当番
//   [日付]:2026/04/22[まで]:2026/04/22[本人]:5[代理]:3[交代]:1[グループ]:掃除当番
//
// 本人 is the member who does not serve (A), 代理 the one who serves instead (B), both by number
// like the teams' lists. [交代] (right after the 代理 number, only on the two lines of a swap)
// links them: both carry the same number. A file without swaps reads and writes as it did
// before the key existed. The title comes last and runs to the end of the line, so any title
// can be written; a note holds no "[" or "]" (and no control byte), so it cannot hide a key.
// A line that does not read so (a missing key, a date that does not exist, 本人 = 代理, まで
// before 日付, a number that is not one) is reported with its line number and is not kept: a
// save then asks first, as for the other files. Blank lines are skipped.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/Store.h"
#include "store/StoreResult.h"
#include "text/TextFile.h"

namespace rotamint {

// More entries than this are not kept (the load says so).
inline constexpr size_t kMaxSubstitutes = 100000;

// Reads "daiko.txt" into store.Subs. A missing file is no failure: no substitutes, present
// false. An unreadable one fails the load with "代理データが正しく読み取れませんでした".
StoreResult SubLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode = LoadMode::Repair,
                   StampHash hash = StampHash::Taken);
// Parses the file's bytes into table (present true) and notes what was not kept in state.
void readSubstituteBytes(std::string_view bytes, SubTable& table, StoreFile& state);
// Writes store.Subs (also an empty table, when the file exists), unless the load lost lines or
// someone else changed the file since (see SaveConsent). Updates store.SubFile.
StoreResult SubSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
inline StoreResult SubSave(Store& store, const std::filesystem::path& dataDir) {
    return SubSaveConsented(store, dataDir, SaveConsent{});
}
std::string substituteBytes(const SubTable& table);
// The same text in pieces, for a save that writes it as it is made (text/TextFile.h).
void substitutePieces(const SubTable& table, const PieceSink& put);

namespace detail {
// The two readers of one line, for the test that holds them to the same entries: the one for
// lines as the program writes them (false for any other) and the one for every line.
bool readWrittenSubstituteLine(std::string_view line, Substitute& s);
bool readAnySubstituteLine(std::string_view line, Substitute& s);
}  // namespace detail

// Why a note cannot be stored (Shift_JIS), or nullopt.
std::optional<std::string> noteRefusal(std::string_view note);

}  // namespace rotamint
