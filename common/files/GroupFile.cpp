#include "files/GroupFile.h"

#include <algorithm>

#include "text/Codec.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "files/StoreIo.h"
#include "files/Validation.h"
#include "text/TextFile.h"

namespace rotamint {

namespace key {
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
constexpr std::string_view kSeparatorTest = "----------";
const std::string kSeparatorLine(80, '-');

bool startsWith(std::string_view line, std::string_view k) { return line.size() >= k.size() && sameBytesAt(line.data(), k); }

// Bytes from the 0-based position pos, at most n of them (empty past the end).
std::string_view slice(std::string_view s, size_t pos, size_t n = std::string_view::npos) {
    return pos >= s.size() ? std::string_view{} : s.substr(pos, n);
}


// At most n bytes of a member list, ending after a whole item: "...,123" is never cut to "...,12".
std::string_view cutAtItem(std::string_view s, size_t n) {
    if (s.size() <= n) return s;
    if (s[n] == ',') return s.substr(0, n);
    const size_t comma = s.substr(0, n).rfind(',');
    return comma == std::string_view::npos ? sjHead(s, n) : s.substr(0, comma);
}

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

bool readInterval(std::string_view line, TobData& g) {
    const size_t p = sjFind(line, key::unit(), key::interval().size());
    if (p == std::string_view::npos) return false;
    const auto v = parseInt(line.substr(key::interval().size(), p - key::interval().size()));
    if (!v) return false;
    g.Interval = *v;
    const std::string_view unitText = slice(line, p + key::unit().size(), 999);
    if (unitText == dayWord()) g.CycleUnit = kUnitDays;
    else if (unitText == monthWord()) g.CycleUnit = kUnitMonths;
    return true;
}

// A field's text set from the line being read. The line lies in the reader's buffer, never in the
// string, so the general assign (which allows for its source inside the string, and for a part
// of the string kept) is more than needed: emptied and appended is the plain copy.
void setField(std::string& field, std::string_view text) {
    field.clear();
    field.append(text.data(), text.size());
}

// Whether the text ends inside a two-byte character (a lead byte with nothing after it).
bool endsInBrokenCharacter(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) i += isLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    return i > s.size();
}

struct RowCuts {
    bool memberList = false;   // longer than a list may be, cut after a whole item
    bool brokenTail = false;   // a lead byte at the end of the line, dropped
};

// A duty or team name that runs to the end of the line is followed by a key when written back;
// a lead byte left at its end would join the key's "[" into one character and hide the key.
// So such a byte (half a character, garbage either way) is not kept.
bool dropBrokenTail(std::string& field) {
    if (!endsInBrokenCharacter(field)) return false;
    field.pop_back();
    return true;
}

// The row keys as constants: two searches in each of 10 000 row lines, inlined with the keys'
// lengths and first bytes known (GroupFile.RowKeysAreTheFormatsKeys holds them to the texts).
struct RowKeys {
    static constexpr std::string_view duty = key::kDuty, team = key::kTeam, members = key::kMembers;
};

RowCuts readRow(std::string_view line, TobData& g, int r, const RowKeys& keys) {
    const size_t body = keys.duty.size();
    size_t p1 = sjFindInline(line, keys.team, body);
    // The member key is looked for after the team key, so that neither part can swallow the
    // other; a line without a key keeps the rest of the line in the part before it.
    const size_t afterTeam = p1 == std::string_view::npos ? body : p1 + keys.team.size();
    size_t p2 = sjFindInline(line, keys.members, afterTeam);
    const size_t dutyEnd = std::min({p1, p2, line.size()});
    const auto ri = static_cast<size_t>(r);
    // Assigned in place: the slot's strings keep their room from an earlier load.
    setField(g.TobanNames[ri], line.substr(body, dutyEnd - body));
    if (p1 == std::string_view::npos) g.HanNames[ri].clear();
    else setField(g.HanNames[ri], line.substr(afterTeam, std::min(p2, line.size()) - afterTeam));
    RowCuts cuts;
    if (p2 == std::string_view::npos) {
        g.HanMembers[ri].clear();
        cuts.brokenTail = dropBrokenTail(p1 == std::string_view::npos ? g.TobanNames[ri] : g.HanNames[ri]);
        return cuts;
    }
    const std::string_view list = slice(line, p2 + keys.members.size());
    setField(g.HanMembers[ri], cutAtItem(list, kMaxMemberListBytes));
    cuts.memberList = g.HanMembers[ri].size() != list.size();
    return cuts;
}

// Makes a slot the blank group from row `fromRow` on, without copying the rows before it (which
// the load fills itself): a group's copy is 303 strings, and a load made one per group and two
// per slot. Every field of TobData is set here (see the size check).
void resetToBlank(TobData& g, const TobData& blank, int fromRow) {
    struct Fields {
        std::string Title;
        Date StartDate;
        int32_t Interval, CycleUnit, HolidayRule, RowCount;
        std::array<std::string, kRowSlots> TobanNames, HanNames, HanMembers;
    };
    static_assert(sizeof(Fields) == sizeof(TobData), "a field of TobData that resetToBlank leaves as it was");
    g.Title = blank.Title;
    g.StartDate = blank.StartDate;
    g.Interval = blank.Interval;
    g.CycleUnit = blank.CycleUnit;
    g.HolidayRule = blank.HolidayRule;
    g.RowCount = blank.RowCount;
    for (auto r = static_cast<size_t>(fromRow); r < kRowSlots; ++r) {
        g.TobanNames[r] = blank.TobanNames[r];
        g.HanNames[r] = blank.HanNames[r];
        g.HanMembers[r] = blank.HanMembers[r];
    }
}

}  // namespace

StoreResult TobLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode, StampHash hash) {
    store.TobCount = 0;
    // Every slot past the groups read is the blank group, whichever way the load ends; the slot
    // being read when a line fails is one of them.
    auto blankRest = [&](StoreResult r) {
        for (int k = store.TobCount; k < kMaxGroups; ++k) resetToBlank(store.TobTable[static_cast<size_t>(k)], store.TobBlank(), 0);
        return r;
    };
    const auto file = groupFile(dataDir);
    StoreResult failure;
    // Read as they come from the file in pieces, without the text whole or a list of the lines
    // (counting them for it cost as much as reading them).
    PieceLines lines;
    if (!openStoreFile(file, store.TobFile, msg::groupLoad(), failure, mode, lines, hash)) return blankRest(failure);
    // The rest of the file is read whichever way the load ends (the stamp and the notes take it
    // all); a read that failed is the load's failure, as a file that cannot be read at all.
    auto finish = [&](StoreResult r) {
        if (!finishStoreFile(lines, store.TobFile, msg::groupLoad(), file, failure)) {
            store.TobCount = 0;
            return blankRest(failure);
        }
        return blankRest(r.ok() ? loadResult(store.TobFile, file) : r);
    };
    // l: the 0-based number of the line.
    auto lineFailure = [&](size_t l, std::string_view text, const char* why) {
        StoreResult r = malformedLine(msg::groupLoad(), file, l + 1, text);
        r.detail += "\r" + sj(why);
        return finish(r);
    };
    std::string_view line;
    const RowKeys keys;
    while (lines.more()) {
        if (store.TobCount == kMaxGroups) return lineFailure(lines.count(), lines.peek(), "当番グループが100を超えています");
        // Read in its slot: the rows are written over, the rest is made blank.
        TobData& g = store.TobTable[static_cast<size_t>(store.TobCount)];
        resetToBlank(g, store.TobBlank(), kRowSlots);
        g.Title = untitled();
        int rows = 0;
        bool hasStart = false;
        const char* failed = nullptr;
        // A line's bytes last until the next call of lines: the failed line is the last one read.
        while (!failed && lines.more()) {
            line = lines.next();
            const size_t i = lines.count();  // the line's 1-based number
            // Row lines come first: they are nearly all of a file (no key is the start of another).
            if (startsWith(line, keys.duty)) {
                if (rows == kRowSlots) failed = "一つのグループの行が101を超えています";
                else {
                    const RowCuts cuts = readRow(line, g, rows++, keys);
                    if (cuts.memberList)
                        noteNotKept(store.TobFile, std::to_string(i) + sj("行目: メンバーの並びが9999バイトを超えるため、") +
                                                       std::to_string(g.HanMembers[static_cast<size_t>(rows - 1)].size()) +
                                                       sj("バイト（項目の切れ目）までしか読み込まれていません"));
                    if (cuts.brokenTail)
                        noteNotKept(store.TobFile, std::to_string(i) + sj("行目: 行末の欠けた文字（1バイト）は読み込まれていません"));
                }
            } else if (startsWith(line, key::title())) {
                const std::string_view title = slice(line, key::title().size());
                setField(g.Title, sjHead(title, kMaxTitleBytes));
                if (g.Title.size() != title.size())
                    noteNotKept(store.TobFile, std::to_string(i) + sj("行目: タイトルが999バイトを超えるため、") +
                                                   std::to_string(g.Title.size()) + sj("バイトまでしか読み込まれていません"));
            } else if (startsWith(line, key::start())) {
                if (!readStartDate(line, g.StartDate)) failed = "開始日が日付として読めません";
                hasStart = true;
            } else if (startsWith(line, key::interval())) {
                if (!readInterval(line, g)) failed = "間隔が整数として読めません";
            } else if (startsWith(line, key::holiday())) {
                const auto v = parseInt(slice(line, key::holiday().size(), 1));
                if (v && *v >= 0) g.HolidayRule = *v;
                else failed = "休日の指定が数字ではありません";
            } else if (startsWith(line, kSeparatorTest)) {
                break;
            } else if (!isBlank(line)) {
                // A line of no known key (a key typed with a full-width colon, a note): read past,
                // but a save would drop it, so it counts as not kept.
                noteNotKept(store.TobFile, lineDetail(i, line) + sj(" は読み取れない行です（保存すると失われます）"));
            }
        }
        if (failed) return lineFailure(lines.count() - 1, line, failed);
        if (!hasStart)
            noteNotKept(store.TobFile, sj("「") + std::string(sjHead(g.Title, 60)) + sj("」に開始日の行がありません（保存すると開始日が ") +
                                           g.StartDate.text('/') + sj(" になります）"));
        for (auto r = static_cast<size_t>(rows); r < kRowSlots; ++r) {
            g.TobanNames[r] = store.TobBlank().TobanNames[r];
            g.HanNames[r] = store.TobBlank().HanNames[r];
            g.HanMembers[r] = store.TobBlank().HanMembers[r];
        }
        g.RowCount = rows;
        ++store.TobCount;
    }
    return finish(StoreResult::success());
}

void groupPieces(const std::array<TobData, kGroupSlots>& groups, int count, const PieceSink& put) {
    // Through one buffer of pieces: at full capacity the text is about 0.7 MB, which a save
    // would otherwise hold whole beside the store, and each part is copied once.
    PieceBuffer out(put);
    const std::string_view crlf = "\r\n";
    for (int k = 0; k < count; ++k) {
        const TobData& g = groups[static_cast<size_t>(k)];
        out.add(key::title());
        out.add(g.Title);
        out.add(crlf);
        out.add(key::start());
        out.add(g.StartDate.text('/'));
        out.add(crlf);
        out.add(key::interval());
        out.add(std::to_string(g.Interval));
        out.add(key::unit());
        out.add(g.CycleUnit == kUnitDays ? dayWord() : monthWord());
        out.add(crlf);
        out.add(key::holiday());
        out.add(std::to_string(g.HolidayRule));
        out.add(crlf);
        const std::string& duty = key::duty();
        const std::string& team = key::team();
        const std::string& members = key::members();
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            const auto ri = static_cast<size_t>(r);
            out.add(duty);
            out.add(g.TobanNames[ri]);
            out.add(team);
            out.add(g.HanNames[ri]);
            out.add(members);
            out.add(g.HanMembers[ri]);
            out.add(crlf);
        }
        if (k != count - 1) {
            out.add(kSeparatorLine);
            out.add(crlf);
        }
    }
    out.flush();
}

std::string groupBytes(const std::array<TobData, kGroupSlots>& groups, int count) {
    // Sized beforehand: growing the text step by step copied it several times over.
    size_t size = 0;
    for (int k = 0; k < count; ++k) {
        const TobData& g = groups[static_cast<size_t>(k)];
        size += g.Title.size() + 160;
        for (int r = 0; r < g.RowCount && r < kRowSlots; ++r) {
            const auto ri = static_cast<size_t>(r);
            size += g.TobanNames[ri].size() + g.HanNames[ri].size() + g.HanMembers[ri].size() + 32;
        }
    }
    std::string out;
    out.reserve(size);
    groupPieces(groups, count, [&out](std::string_view piece) { out += piece; });
    return out;
}

StoreResult TobSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    // Every path to the file passes the checks, whichever caller saves: a group file that fails
    // them would be refused by the views and the viewer.
    if (auto errors = TobCheck(store)) return StoreResult::invalid(std::move(*errors));
    const TextPieces text = [&store](const PieceSink& put) { groupPieces(store.TobTable, store.TobCount, put); };
    return saveStoreFile(store.TobFile, groupFile(dataDir), text, msg::groupSave(), consent);
}

}  // namespace rotamint
