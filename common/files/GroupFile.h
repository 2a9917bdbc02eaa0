#pragma once
// "toban.txt": the duty groups as keyed lines, one line per row, 80-dash lines between groups.
#include <filesystem>
#include <string>
#include <string_view>

#include "store/Store.h"
#include "store/StoreResult.h"
#include "text/TextFile.h"

namespace rotamint {

// Reads the groups into records 0..TobCount-1 (each first reset to TobBlank). A file with more
// than 100 groups, or a group with more than 101 row lines, fails the load: nothing is read
// beyond the table and nothing is silently dropped. Groups read completely before a failure
// stay and are counted. A title is kept up to 999 bytes and a member list up to 9999 bytes, cut
// on a whole character and a whole item; the result and store.TobFile list every cut.
StoreResult TobLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode = LoadMode::Repair,
                   StampHash hash = StampHash::Taken);
// Validates groups 0..TobCount-1 (TobCheck; Invalid with the error box's text, nothing written)
// and writes them, unless the load lost data or the file changed on disk since (see SaveConsent;
// TobSave gives none, TobSaveConsented what the user agreed to). Updates store.TobFile.
StoreResult TobSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent);
inline StoreResult TobSave(Store& store, const std::filesystem::path& dataDir) {
    return TobSaveConsented(store, dataDir, SaveConsent{});
}
// The file's bytes for the given groups.
std::string groupBytes(const std::array<TobData, kGroupSlots>& groups, int count);
// The same text in pieces, for a save that writes it as it is made (text/TextFile.h).
void groupPieces(const std::array<TobData, kGroupSlots>& groups, int count, const PieceSink& put);

// The keys of the format, as Shift_JIS bytes.
namespace key {
// The three keys of a row line as the format fixes their bytes, for searches made when compiled.
inline constexpr std::string_view kDuty = "\x5B\x93\x96\x94\xD4\x5D\x3A";                        // "[当番]:"
inline constexpr std::string_view kTeam = "\x5B\x94\xC7\x5D\x3A";                                // "[班]:"
inline constexpr std::string_view kMembers = "\x5B\x83\x81\x83\x93\x83\x6F\x81\x5B\x5D\x3A";  // "[メンバー]:"

const std::string& title();      // "[タイトル]:"
const std::string& start();      // "[開始日]:"
const std::string& interval();   // "[間隔]:"
const std::string& unit();       // "[単位]:"
const std::string& holiday();    // "[休日]:"
const std::string& duty();       // "[当番]:"
const std::string& team();       // "[班]:"
const std::string& members();    // "[メンバー]:"
}  // namespace key

}  // namespace rotamint
