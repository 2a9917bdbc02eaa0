/*
 * Converts the duty groups between the Shift_JIS text of the group file and the store's TobTable.
 * TobLoad splits the file into lines and recognises each by the key it starts with, the small
 * readers parse the rest of the line, and a dashed line closes a group. groupBytes is the reverse:
 * it writes the same keys in a fixed order, and TobSave hands its result to the atomic writer.
 * Both directions share the key texts and the separator, so a change to either must suit reading
 * and writing alike.
 */
#include "GroupFile.h"

#include <algorithm>

#include "Codec.h"
#include "Messages.h"
#include "SjisText.h"
#include "TextFile.h"

namespace rotamint {

namespace key {
// Each key is built on its first call and then reused, so it does not depend on the initialisation
// order of other translation units.
#define ROTAMINT_KEY(name, text) \
    const std::string& name() {  \
        static const std::string s = sj(text); \
        return s;                \
    }
ROTAMINT_KEY(title, "[タイトル]:")
ROTAMINT_KEY(start, "[開始日]:")
ROTAMINT_KEY(interval, "[間隔]:")
ROTAMINT_KEY(unit, "[単位]:")
ROTAMINT_KEY(holiday, "[休日]:")
ROTAMINT_KEY(duty, "[当番]:")
ROTAMINT_KEY(team, "[班]:")
ROTAMINT_KEY(members, "[メンバー]:")
#undef ROTAMINT_KEY
}  // namespace key

namespace {

const std::string& dayWord() { static const std::string s = sj("日"); return s; }
const std::string& monthWord() { static const std::string s = sj("月"); return s; }
const std::string& untitled() { static const std::string s = sj("タイトル無し"); return s; }
// Reading needs only ten dashes at the start of a line, while groupBytes writes eighty. The
// written line must keep at least these ten, or the groups would run together on the next load.
constexpr std::string_view kSeparatorTest = "----------";
const std::string kSeparatorLine(80, '-');

bool startsWith(std::string_view line, std::string_view k) { return line.substr(0, k.size()) == k; }

// Bytes from the 0-based position pos, at most n of them (empty past the end).
std::string_view slice(std::string_view s, size_t pos, size_t n = std::string_view::npos) {
    return pos >= s.size() ? std::string_view{} : s.substr(pos, n);
}

// The fixed offsets rest on the start key being 9 bytes long in Shift_JIS: three two-byte
// characters plus the brackets and the colon. In a line ending in 2024/01/05 the year begins at
// offset 9, the month at 14 and the day at 17. out is assigned only once the whole date has proved
// valid.
bool readStartDate(std::string_view line, Date& out) {
    // Year at bytes 10-13, month 15-16, day 18-19 (1-based); the separators are not examined.
    if (line.size() < 19) return false;
    const auto y = parseInt(line.substr(9, 4)), m = parseInt(line.substr(14, 2)), d = parseInt(line.substr(17, 2));
    if (!y || !m || !d) return false;
    const auto date = Date::fromCivilChecked(*y, *m, *d);
    if (!date) return false;
    out = *date;
    return true;
}

// The number is whatever stands between the two keys, so a line without the unit key is rejected.
// With 7 as interval, the 7-byte interval key puts the unit key at offset 8, and the one byte at
// offset 7 is parsed.
bool readInterval(std::string_view line, TobData& g) {
    const size_t p = sjFind(line, key::unit(), key::interval().size());
    if (p == std::string_view::npos) return false;
    const auto v = parseInt(line.substr(key::interval().size(), p - key::interval().size()));
    if (!v) return false;
    g.Interval = *v;
    const std::string_view unitText = slice(line, p + key::unit().size(), 999);
    // The unit word must match exactly. Any other text leaves the unit that TobBlank supplied and
    // does not fail the load.
    if (unitText == dayWord()) g.CycleUnit = kUnitDays;
    else if (unitText == monthWord()) g.CycleUnit = kUnitMonths;
    return true;
}

// Cuts one row into duty, team and member list. For duty A, team B and members 1,2 the keys take
// 7, 5 and 11 bytes, so A lies at offset 7, B at 13 and the list starts at 25. The caller must
// have checked that the line starts with the duty key and that r is below kRowSlots.
void readRow(std::string_view line, TobData& g, int r) {
    const size_t body = key::duty().size();
    size_t p1 = sjFind(line, key::team(), body);
    // The member key is looked for after the team key, so that neither part can swallow the
    // other; a line without a key keeps the rest of the line in the part before it.
    const size_t afterTeam = p1 == std::string_view::npos ? body : p1 + key::team().size();
    size_t p2 = sjFind(line, key::members(), afterTeam);
    // A key that was not found is npos, the largest size_t, so the minimum falls through to the
    // next key or to the end of the line.
    const size_t dutyEnd = std::min({p1, p2, line.size()});
    const auto ri = static_cast<size_t>(r);
    g.TobanNames[ri] = std::string(line.substr(body, dutyEnd - body));
    g.HanNames[ri] = p1 == std::string_view::npos
                         ? std::string()
                         : std::string(line.substr(afterTeam, std::min(p2, line.size()) - afterTeam));
    g.HanMembers[ri] =
        p2 == std::string_view::npos ? std::string() : std::string(slice(line, p2 + key::members().size(), 9999));
}

}  // namespace

// The table is reset before the file is read, so a failed load does not keep the old groups;
// groups completed before the failing one stay in the table and are counted. An empty file is a
// success with no groups.
StoreResult TobLoad(Store& store, const std::filesystem::path& dataDir) {
    for (int k = 0; k < kMaxGroups; ++k) store.TobTable[static_cast<size_t>(k)] = store.TobBlank();
    store.TobCount = 0;
    std::string error;
    const auto bytes = readWholeFile(groupFile(dataDir), error);
    if (!bytes) return StoreResult::failed(msg::groupLoad());
    // The lines are views into bytes, which therefore has to live until parsing ends. Texts that
    // go into the store are copied into strings.
    const auto lines = splitLines(*bytes);
    size_t i = 0;
    while (i < lines.size()) {
        // Checked only while lines remain, so a file with exactly kMaxGroups groups still loads.
        if (store.TobCount == kMaxGroups) return StoreResult::failed(msg::groupLoad());
        TobData g = store.TobBlank();
        g.Title = untitled();
        int rows = 0;
        bool failed = false;
        // One pass collects one group. Key lines may come in any order, a repeated title replaces
        // the earlier one, and lines with no known key are passed over.
        while (i < lines.size() && !failed) {
            const std::string_view line = lines[i++];
            if (startsWith(line, key::title())) {
                g.Title = std::string(slice(line, key::title().size(), 999));
            } else if (startsWith(line, key::start())) {
                failed = !readStartDate(line, g.StartDate);
            } else if (startsWith(line, key::interval())) {
                failed = !readInterval(line, g);
            } else if (startsWith(line, key::holiday())) {
                const auto v = parseInt(slice(line, key::holiday().size(), 1));
                if (v && *v >= 0) g.HolidayRule = *v;
                else failed = true;
            } else if (startsWith(line, key::duty())) {
                // The row arrays have kRowSlots entries, so one more duty line has to fail here
                // before readRow would index past them.
                if (rows == kRowSlots) failed = true;
                else readRow(line, g, rows++);
            } else if (startsWith(line, kSeparatorTest)) {
                break;
            }
        }
        if (failed) return StoreResult::failed(msg::groupLoad());
        g.RowCount = rows;
        // Reached at a separator or at the end of the file. A final separator with nothing after
        // it adds no group, because the outer loop then has no line left.
        store.TobTable[static_cast<size_t>(store.TobCount++)] = std::move(g);
    }
    return StoreResult::success();
}

std::string groupBytes(const std::array<TobData, kGroupSlots>& groups, int count) {
    // Sized beforehand: at full capacity the text is about 0.7 MB, and growing it step by step
    // copied it several times over.
    size_t size = 0;
    for (int k = 0; k < count; ++k) {
        const TobData& g = groups[static_cast<size_t>(k)];
        // An allowance for the keys, numbers, line ends and separator of a group; a row needs 25
        // such bytes and is given 32. Too low an estimate would only cost a reallocation, not
        // change the text.
        size += g.Title.size() + 160;
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            const auto ri = static_cast<size_t>(r);
            size += g.TobanNames[ri].size() + g.HanNames[ri].size() + g.HanMembers[ri].size() + 32;
        }
    }
    std::string out;
    out.reserve(size);
    for (int k = 0; k < count; ++k) {
        const TobData& g = groups[static_cast<size_t>(k)];
        out += key::title() + g.Title + "\r\n";
        out += key::start() + g.StartDate.text('/') + "\r\n";
        out += key::interval() + std::to_string(g.Interval) + key::unit() +
               (g.CycleUnit == kUnitDays ? dayWord() : monthWord()) + "\r\n";
        out += key::holiday() + std::to_string(g.HolidayRule) + "\r\n";
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            const auto ri = static_cast<size_t>(r);
            out += key::duty();
            out += g.TobanNames[ri];
            out += key::team();
            out += g.HanNames[ri];
            out += key::members();
            out += g.HanMembers[ri];
            out += "\r\n";
        }
        // Separators stand between groups, so three groups get two of them and a single group gets
        // none.
        if (k != count - 1) out += kSeparatorLine + "\r\n";
    }
    return out;
}

// Writes the groups as they stand and runs no validation itself. The store is not changed, and on
// failure the system's error text is joined to the save message.
StoreResult TobSave(const Store& store, const std::filesystem::path& dataDir) {
    std::string error;
    if (!writeFileAtomically(groupFile(dataDir), groupBytes(store.TobTable, store.TobCount), error))
        return StoreResult::failed(msg::saveFailure(msg::groupSave(), error));
    return StoreResult::success();
}

}  // namespace rotamint
