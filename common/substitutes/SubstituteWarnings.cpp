// What `check` says about the substitutes: the findings of each entry in file order, then the
// overlaps. The findings are found once and written in either output encoding from pieces
// converted once (a thousand names, a title per group, a few messages): converting the whole
// text afterwards cost more than finding it.
#include "substitutes/Substitutes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/TeamLists.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

enum class Finding { NoGroup, NotInTable, OutsideCalendar, NotOnDuty, CoverOnDuty, Overlap };

// Each entry's title as a number: the group it names (the first group of its key, as
// substituteGroupIndex finds it), or for a key that no group has, a number of that key above
// the groups' (one per key). Each distinct title is keyed once.
struct TitleKeys {
    std::vector<int32_t> of;  // by entry
    int32_t count = 0;        // keys are 0..count-1; those below TobCount are groups
};
TitleKeys titleKeys(const Store& store) {
    TitleKeys keys;
    std::unordered_map<std::string, int32_t> idOfKey;
    for (int g = store.TobCount - 1; g >= 0; --g) idOfKey[groupTitleKey(store.TobTable[at(g)].Title)] = g;
    keys.count = std::max(store.TobCount, 0);
    const auto& entries = store.Subs.entries;
    keys.of.reserve(entries.size());
    // The distinct titles by open addressing (a table of a power of two, at most half full):
    // a file's few titles repeat thousands of times, and a lookup of the standard map cost
    // twice what this does.
    struct Slot {
        const std::string* title = nullptr;
        int32_t key = 0;
    };
    std::vector<Slot> slots(256);
    size_t used = 0;
    auto hash = [](const std::string& t) {
        uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (const char c : t) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    };
    auto place = [&](std::vector<Slot>& table, const std::string& title) {
        size_t i = hash(title) & (table.size() - 1);
        while (table[i].title && *table[i].title != title) i = (i + 1) & (table.size() - 1);
        return i;
    };
    for (const Substitute& e : entries) {
        Slot& slot = slots[place(slots, e.group)];
        const int32_t key = slot.title ? slot.key : [&] {
            const auto [known, unknown] = idOfKey.try_emplace(groupTitleKey(e.group), keys.count);
            if (unknown) ++keys.count;
            slot = {&e.group, known->second};
            if (2 * ++used > slots.size()) {
                std::vector<Slot> bigger(2 * slots.size());
                for (const Slot& s : slots)
                    if (s.title) bigger[place(bigger, *s.title)] = s;
                slots = std::move(bigger);
            }
            return known->second;
        }();
        keys.of.push_back(key);
    }
    return keys;
}

// The overlaps of entries whose keys are `keys`: by key and member, then by first day, an entry
// overlaps the ones before it in its run whose last day reaches its first.
std::vector<std::pair<int, int>> overlapsOf(const std::vector<Substitute>& e, const TitleKeys& keys) {
    std::vector<std::pair<int, int>> out;
    // Sorted by what the run holds, not through the entries (reading two entries per comparison
    // was two thirds of the search). The entries are placed by key first (a count), then each
    // key's few sorted on their own by A and the first day, made unsigned in the same order and
    // packed in one word. The order among equal words does not matter: an overlap is found
    // from whichever of the two comes later, and the pairs are sorted at the end.
    struct Place {
        uint64_t order;  // A above the first day
        int32_t entry;
        int32_t key;
    };
    std::vector<uint32_t> start(at(keys.count) + 2, 0);
    for (const int32_t k : keys.of) ++start[at(k) + 2];
    for (size_t k = 2; k < start.size(); ++k) start[k] += start[k - 1];
    std::vector<Place> order(e.size());
    for (size_t i = 0; i < e.size(); ++i) {
        const int32_t k = keys.of[i];
        const uint32_t absent = static_cast<uint32_t>(e[i].absent) ^ 0x80000000u;
        const uint32_t from = static_cast<uint32_t>(e[i].from.serial()) ^ 0x80000000u;
        order[start[at(k) + 1]++] = {static_cast<uint64_t>(absent) << 32 | from, static_cast<int32_t>(i), k};
    }
    for (size_t k = 0; k + 1 < start.size(); ++k)
        std::sort(order.begin() + start[k], order.begin() + start[k + 1],
                  [](const Place& a, const Place& b) { return a.order < b.order; });
    // A sweep over each run by first day: the earlier entries still reaching the current first
    // day are kept in a heap by last day, so each entry is looked at once beyond its overlaps.
    auto endsFirst = [&](int x, int y) { return e[at(x)].to > e[at(y)].to; };
    std::vector<int> reaching;
    for (size_t k = 0; k < order.size(); ++k) {
        const Substitute& later = e[at(order[k].entry)];
        if (k == 0 || order[k - 1].key != order[k].key || (order[k - 1].order >> 32) != (order[k].order >> 32))
            reaching.clear();
        while (!reaching.empty() && e[at(reaching.front())].to < later.from) {
            std::pop_heap(reaching.begin(), reaching.end(), endsFirst);
            reaching.pop_back();
        }
        for (const int j : reaching) out.emplace_back(std::min(j, order[k].entry), std::max(j, order[k].entry));
        reaching.push_back(order[k].entry);
        std::push_heap(reaching.begin(), reaching.end(), endsFirst);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether A holds one of the group's duties on a day of the entry, and the first such day on
// which B holds one too; `checked` false where the question was not asked or could not be
// answered (a group the views refuse: its own warning says so).
struct DutyStatus {
    int32_t coverDay = 0;
    int16_t group = -1;
    bool inside = false;  // every day of the entry is inside the calendar's range
    bool checked = false;
    bool absentOn = false;
    bool coverOn = false;
};

// The numbers of a list of digits and commas as forEachMemberNumber reads them (its plain form),
// f(v) for each, checking the bytes on the way: false at the first byte that is neither (the
// numbers before it have been handed over; forEachMemberNumber reads such a list another way).
// Pinned by SubstituteWarnings.TheMembersTeamsGiveWhatTheWalkOfEveryTeamGives (lists with
// leading zeros and numbers of every length, plain and not). Eight bytes at a time was tried:
// the numbers are three digits or fewer, and it cost more than it saved.
template <class F>
bool forEachPlainNumber(std::string_view list, F&& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(list.data());
    const auto* const end = p + list.size();
    while (p != end) {
        const unsigned first = *p++ - unsigned{'0'};
        if (first > 9) {
            if (p[-1] == ',') continue;
            return false;
        }
        int64_t v = first;
        for (unsigned d; p != end && (d = *p - unsigned{'0'}) <= 9; ++p)
            if (v < kNumberSaturation) v = v * 10 + d;
        f(v);
    }
    return true;
}

// Member m's teams in group g: by the lists of a group read once into a chain of places per
// member, for the numbers of the member table; any other number is looked for in every list.
class GroupTeams {
public:
    explicit GroupTeams(const Store& store) : store_(store), head_(at(std::max(store.MemCount, 0)) + 1, -1) {}
    // Reads group g's lists when every one is digits and commas (then nothing can fail); false
    // when one is not (what was read of the others is then of no use).
    bool read(int g) {
        group_ = &store_.TobTable[at(g)];
        // k numbers take at least 2k - 1 bytes, so a list names at most size / 2 + 1: the places
        // are written without a check of their own.
        size_t bound = 0;
        for (int t = 0; t < group_->RowCount; ++t) bound += group_->HanMembers[at(t)].size() / 2 + 1;
        if (team_.size() < bound) {
            team_.resize(bound);
            next_.resize(bound);
        }
        std::fill(head_.begin(), head_.end(), -1);
        int32_t places = 0;
        const auto members = static_cast<uint64_t>(std::max(store_.MemCount, 0));
        for (int t = 0; t < group_->RowCount; ++t) {
            const bool plain = forEachPlainNumber(group_->HanMembers[at(t)], [&](int64_t v) {
                if (static_cast<uint64_t>(v) - 1 >= members) return;  // also 0: no member
                int32_t& head = head_[static_cast<size_t>(v)];
                team_[at(places)] = t;
                next_[at(places)] = head;
                head = places++;
            });
            if (!plain) return false;
        }
        return true;
    }
    // Whether a team lists m.
    bool lists(int64_t m) const {
        if (m >= 1 && m <= store_.MemCount) return head_[static_cast<size_t>(m)] >= 0;
        for (int t = 0; t < group_->RowCount; ++t) {
            bool in = false;
            forEachMemberNumber(*group_, t, [&](int64_t n) { in = in || n == m; });
            if (in) return true;
        }
        return false;
    }
    // The teams that list m into out (a team twice when it lists m twice; order does not matter).
    void of(int64_t m, std::vector<int>& out) const {
        out.clear();
        if (m >= 1 && m <= store_.MemCount) {
            for (int32_t k = head_[static_cast<size_t>(m)]; k >= 0; k = next_[at(k)]) out.push_back(team_[at(k)]);
            return;
        }
        for (int t = 0; t < group_->RowCount; ++t) {
            bool in = false;
            forEachMemberNumber(*group_, t, [&](int64_t n) { in = in || n == m; });
            if (in) out.push_back(t);
        }
    }

private:
    const Store& store_;
    const TobData* group_ = nullptr;
    std::vector<int32_t> head_;  // by member: the last place that lists it, or -1
    std::vector<int> team_;      // by place: its team
    std::vector<int32_t> next_;  // by place: the member's place before it, or -1
};

// The duty question for every entry that names a group and lies inside the calendar, a group
// at a time (its lists read once for all its entries, A and B alike).
std::vector<DutyStatus> dutyStatuses(const Store& store, const TitleKeys& keys) {
    const auto& entries = store.Subs.entries;
    std::vector<DutyStatus> status(entries.size());
    const std::optional<Date> calFirst = Date::fromYmd(store.CalFirstYmd), calLast = Date::fromYmd(store.CalLastYmd);
    std::vector<int> start(at(store.TobCount) + 2, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int gi = keys.of[i] < store.TobCount ? keys.of[i] : -1;
        DutyStatus& s = status[i];
        s.group = static_cast<int16_t>(gi);
        s.inside = calFirst && !(entries[i].from < *calFirst) && !(*calLast < entries[i].to);
        if (gi >= 0 && s.inside) ++start[at(gi) + 2];
    }
    for (size_t g = 2; g < start.size(); ++g) start[g] += start[g - 1];
    std::vector<int> order(at(start.back()));
    for (size_t i = 0; i < entries.size(); ++i)
        if (status[i].group >= 0 && status[i].inside) order[at(start[at(status[i].group) + 1]++)] = static_cast<int>(i);
    // start[g] .. start[g + 1] are now group g's entries, in file order.

    const RotationIndex cal(store);
    // A group the views would refuse to read is walked as the views walk it, so that it fails
    // where they fail.
    auto onDuty = [&](const TobData& g, Date d, int64_t member) {
        if (d < g.StartDate || !cal.isLoaded(d)) return false;
        const Rotation rot = RotationAt(g, cal, d);
        for (int r = 0; r < g.RowCount; ++r) {
            if (g.TobanNames[at(r)].empty()) continue;
            bool in = false;
            forEachMemberNumber(g, HanIndex(g, r, rot.offset), [&](int64_t n) { in = in || n == member; });
            if (in) return true;
        }
        return false;
    };
    // Team t holds a duty on a day of offset `offset` when the row it stands in that day is named
    // (HanIndex is a rotation of the rows, as the offset lies within -RowCount..RowCount).
    auto teamsOnDuty = [](const TobData& g, const std::vector<int>& teams, int offset) {
        for (const int t : teams) {
            int r = t - offset;
            if (r < 0) r += g.RowCount;
            if (r >= g.RowCount) r -= g.RowCount;
            if (!g.TobanNames[at(r)].empty()) return true;
        }
        return false;
    };
    GroupTeams teamsOf(store);
    std::vector<int> absentTeams, coverTeams;
    for (int gi = 0; gi < store.TobCount; ++gi) {
        const int first = start[at(gi)], end = start[at(gi) + 1];
        if (first == end) continue;
        const TobData& g = store.TobTable[at(gi)];
        const bool plain = teamsOf.read(gi);
        bool everyRowNamed = true;
        for (int r = 0; r < g.RowCount; ++r) everyRowNamed = everyRowNamed && !g.TobanNames[at(r)].empty();
        for (int k = first; k < end; ++k) {
            const auto i = static_cast<size_t>(order[at(k)]);
            const Substitute& e = entries[i];
            DutyStatus& s = status[i];
            try {
                bool absentOn = false;
                std::optional<Date> coverDay;
                if (plain) {
                    // A member in no team holds no duty on any day: the days are not asked (but
                    // for a cycle of 0, which fails on the first day asked, as the views fail).
                    const bool absentInTeam = teamsOf.lists(e.absent), coverInTeam = teamsOf.lists(e.cover);
                    const bool walk = absentInTeam || g.Interval == 0;
                    const bool coverListed = coverInTeam || g.Interval == 0;
                    // With every row named, each team holds a duty whatever the turn: only a cycle
                    // of 0 asks it then, to fail where the views fail.
                    const bool byTurn = !everyRowNamed || g.Interval == 0;
                    if (byTurn) {
                        teamsOf.of(e.absent, absentTeams);
                        teamsOf.of(e.cover, coverTeams);
                    }
                    for (Date d = e.from; walk && d <= e.to && !(absentOn && (coverDay || !coverListed)); d = d.addDays(1)) {
                        if (d < g.StartDate || !cal.isLoaded(d)) continue;
                        if (!byTurn) {
                            absentOn = true;
                            if (!coverDay && coverInTeam) coverDay = d;
                            continue;
                        }
                        const int offset = RotationAt(g, cal, d).offset;
                        if (!teamsOnDuty(g, absentTeams, offset)) continue;
                        absentOn = true;
                        if (!coverDay && teamsOnDuty(g, coverTeams, offset)) coverDay = d;
                    }
                } else {
                    for (Date d = e.from; d <= e.to; d = d.addDays(1)) {
                        if (!onDuty(g, d, e.absent)) continue;
                        absentOn = true;
                        if (!coverDay && onDuty(g, d, e.cover)) coverDay = d;
                    }
                }
                s.checked = true;
                s.absentOn = absentOn;
                s.coverOn = coverDay.has_value();
                if (coverDay) s.coverDay = coverDay->serial();
            } catch (const UserError&) {
                // A group the views refuse (a cycle of 0, a list that is not numbers).
            }
        }
    }
    return status;
}

// Every finding in the order `check` prints them: emit(entry, group, finding, value), group being
// the entry's group (-1: none), the value the member not in the table, the day B already serves,
// or the earlier entry of an overlap.
template <class Emit>
void forEachFinding(const Store& store, Emit&& emit) {
    const auto& entries = store.Subs.entries;
    const TitleKeys keys = titleKeys(store);
    const std::vector<DutyStatus> status = dutyStatuses(store, keys);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Substitute& e = entries[i];
        const DutyStatus& s = status[i];
        const int entry = static_cast<int>(i);
        if (s.group < 0) emit(entry, -1, Finding::NoGroup, 0);
        for (const int32_t n : {e.absent, e.cover})
            if (n > store.MemCount) emit(entry, s.group, Finding::NotInTable, n);
        if (!s.inside) {
            emit(entry, s.group, Finding::OutsideCalendar, 0);
            continue;
        }
        if (!s.checked) continue;
        if (!s.absentOn) emit(entry, s.group, Finding::NotOnDuty, 0);
        if (s.coverOn) emit(entry, s.group, Finding::CoverOnDuty, s.coverDay);
    }
    for (const auto& [earlier, later] : overlapsOf(entries, keys))
        emit(later, status[at(later)].group, Finding::Overlap, earlier);
}

// UTF-8 as toUtf8Stream(text, sink, true) gives it, for a short text (its room at once).
std::string utf8Of(std::string_view sj) {
    std::string out(detail::utf8Room(sj.size()), '\0');
    size_t written = 0;
    detail::utf8Into(sj, sj.size(), out.data(), true, written);
    out.resize(written);
    return out;
}

// Whether sj converted apart from the text that follows it (next) gives what the two give
// converted together: false when sj ends inside a character that next would complete (a lone
// lead byte: a name may end in any byte), or in a CR that next's LF would join.
bool convertsApart(std::string_view sj, std::string_view next) {
    // Only a last byte that may begin a pair, or a CR, can reach into what follows: any other
    // ends a character (or completes one) whatever comes next.
    if (sj.empty()) return true;
    const auto last = static_cast<unsigned char>(sj.back());
    if (last != '\r' && !(last >= 0x81 && last <= 0x9F) && !(last >= 0xE0 && last <= 0xFC)) return true;
    std::string both(sj);
    both += next;
    return utf8Of(both) == utf8Of(sj) + utf8Of(next);
}

// A text grown in place: a piece is one copy, without the checks of a string's append (a
// dozen pieces a line made appending half the cost of the findings).
class TextBuffer {
public:
    explicit TextBuffer(size_t capacity) { grow(capacity); }
    size_t size() const { return size_; }
    std::string_view view() const { return {buf_.get(), size_}; }
    void clear() { size_ = 0; }
    void append(std::string_view piece) {
        std::memcpy(room(piece.size()), piece.data(), piece.size());
        size_ += piece.size();
    }
    void append(char c) {
        *room(1) = c;
        ++size_;
    }
    void appendNumber(int64_t n) {
        char* w = room(24);
        size_ = static_cast<size_t>(std::to_chars(w, w + 24, n).ptr - buf_.get());
    }

private:
    char* room(size_t n) {
        if (capacity_ - size_ < n) grow(std::max(2 * capacity_, size_ + n));
        return buf_.get() + size_;
    }
    void grow(size_t capacity) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
        buf_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> buf_;
    size_t size_ = 0, capacity_ = 0;
};

// The findings' texts in the output encoding: Shift_JIS as stored, or UTF-8. A line's UTF-8
// is the concatenation of its pieces' UTF-8 where every piece converts apart from what follows
// it (every fixed piece ends a character, and a name or a title is checked once against the
// fixed piece that follows it); an entry with any other label is converted whole.
class FindingTexts {
public:
    FindingTexts(const Store& store, bool utf8)
        : store_(store), utf8_(utf8), names_(utf8 ? at(std::max(store.MemCount, 0)) + 1 : 0), titles_(utf8 ? at(store.TobCount) : 0) {
        daiko_ = "daiko.txt: ";
        nth_ = out(sj("件目（"));
        until_ = out(sj("～"));
        arrowSj_ = sj("→");
        arrow_ = out(arrowSj_);
        closeSj_ = sj("）");
        close_ = out(closeSj_ + ": ");
        noGroup_ = out(sj("そのタイトルの当番グループがありません"));
        memberWord_ = out(sj("メンバー "));
        notInTable_ = out(sj(" はメンバー表にいません"));
        outsideCalendar_ = out(sj("カレンダーの範囲外の日があります"));
        notOnDuty_ = out(sj("本人はこの期間、このグループの当番ではありません"));
        coverOnDuty_ = out(sj(" は代理の人もこのグループの当番です"));
        overlapping_ = out(sj("件目と同じ本人・グループ・日が重なっています（後の行が優先されます）"));
        const auto& entries = store.Subs.entries;
        if (entries.empty()) return;
        int32_t first = entries[0].from.serial(), last = entries[0].to.serial();
        for (const Substitute& e : entries) {
            first = std::min(first, e.from.serial());
            last = std::max(last, e.to.serial());
        }
        if (static_cast<int64_t>(last) - first < kDateSpan) {
            dateBase_ = first;
            dates_.resize(static_cast<size_t>(last - first) + 1);
        }
    }

    // Shift_JIS text (a fixed text of the caller's) in the output encoding.
    std::string out(const std::string& sjText) const { return utf8_ ? utf8Of(sjText) : sjText; }

    // Appends "daiko.txt: <label of entry>: <message>"; group: the entry's (-1: none).
    void append(TextBuffer& text, int entry, int group, Finding f, int64_t value) {
        label(text, entry, group);
        switch (f) {
            case Finding::NoGroup: text.append(noGroup_); break;
            case Finding::NotInTable:
                text.append(memberWord_);
                text.appendNumber(value);
                text.append(notInTable_);
                break;
            case Finding::OutsideCalendar: text.append(outsideCalendar_); break;
            case Finding::NotOnDuty: text.append(notOnDuty_); break;
            case Finding::CoverOnDuty:
                appendDate(text, Date(static_cast<int32_t>(value)));
                text.append(coverOnDuty_);
                break;
            case Finding::Overlap:
                text.appendNumber(value + 1);
                text.append(overlapping_);
                break;
        }
    }

private:
    // A text of the store in the output encoding, made when first asked; with the fixed piece
    // that follows it (" " after a title, "→" or "）: " after a name) when it converts apart from
    // that piece.
    struct Piece {
        bool made = false;
        bool apart = true;
        std::string text;
    };
    // A member's name, followed by "→" as A and by "）" as B.
    enum Next { kArrow, kClose };
    // Its texts stand in names_' arena: the UTF-8 name and "→", then the name and "）: ".
    struct Name {
        bool made = false;
        bool apart[2] = {true, true};
        uint32_t off = 0, size = 0;  // the name's UTF-8
    };

    // "daiko.txt: " + substituteLabel + ": ".
    void label(TextBuffer& text, int entry, int group) {
        const Substitute& s = store_.Subs.entries[at(entry)];
        const Piece* title = nullptr;
        std::optional<std::string_view> absent, cover;
        if (utf8_) {
            title = &titleOf(s, group);
            // Both made before either is read: making one may move the other's bytes.
            Name& a = nameOf(s.absent, oddName_[kArrow]);
            Name& b = nameOf(s.cover, oddName_[kClose]);
            absent = nameText(a, kArrow);
            cover = nameText(b, kClose);
            if (!title->apart || !absent || !cover) {
                text.append(utf8Of(daiko_ + substituteLabel(store_, entry) + ": "));
                return;
            }
        }
        text.append(daiko_);
        text.appendNumber(int64_t{entry} + 1);
        text.append(nth_);
        appendDate(text, s.from);
        if (s.to != s.from) {
            text.append(until_);
            appendDate(text, s.to);
        }
        text.append(' ');
        if (!utf8_) {
            text.append(s.group);
            text.append(' ');
            sjName_.clear();
            appendMemberName(sjName_, store_, s.absent);
            text.append(sjName_);
            text.append(arrow_);
            sjName_.clear();
            appendMemberName(sjName_, store_, s.cover);
            text.append(sjName_);
            text.append(close_);
            return;
        }
        text.append(title->text);
        text.append(*absent);
        text.append(*cover);
    }

    // Date::text('/') of a day, made once per day where the entries' days span a few years (a
    // civil conversion per date was a quarter of the labels).
    void appendDate(TextBuffer& text, Date d) {
        const int64_t k = static_cast<int64_t>(d.serial()) - dateBase_;
        if (k < 0 || k >= static_cast<int64_t>(dates_.size())) {
            text.append(d.text('/'));
            return;
        }
        DateText& t = dates_[static_cast<size_t>(k)];
        if (t.size == 0) {
            const std::string made = d.text('/');
            t.size = static_cast<unsigned char>(std::min(made.size(), sizeof t.text));
            std::memcpy(t.text, made.data(), t.size);
            if (made.size() > sizeof t.text) t.size = 0xFF;  // a year outside 0..9999: not kept
        }
        if (t.size == 0xFF) text.append(d.text('/'));
        else text.append(std::string_view(t.text, t.size));
    }

    // The entry's title and " ": the group's own when it is written the same, made once per group.
    const Piece& titleOf(const Substitute& s, int group) {
        Piece* p = &oddTitle_;
        if (group >= 0 && store_.TobTable[at(group)].Title == s.group) p = &titles_[at(group)];
        else p->made = false;
        if (!p->made) {
            p->text = utf8Of(s.group) + ' ';
            p->apart = convertsApart(s.group, " ");
            p->made = true;
        }
        return *p;
    }
    // Member n's name, made once per member of the table (into `odd` for any other number).
    Name& nameOf(int64_t n, Name& odd) {
        Name* p = &odd;
        if (n >= 1 && n <= store_.MemCount) p = &names_[static_cast<size_t>(n)];
        else p->made = false;
        if (!p->made) {
            sjName_.clear();
            appendMemberName(sjName_, store_, n);
            p->apart[kArrow] = convertsApart(sjName_, arrowSj_);
            p->apart[kClose] = convertsApart(sjName_, closeSj_);
            const size_t start = arena_.size();
            arena_.resize(start + detail::utf8Room(sjName_.size()));
            size_t written = 0;
            detail::utf8Into(sjName_, sjName_.size(), arena_.data() + start, true, written);
            arena_.resize(start + written);
            arena_ += arrow_;
            arena_.append(arena_, start, written);
            arena_ += close_;
            p->off = static_cast<uint32_t>(start);
            p->size = static_cast<uint32_t>(written);
            p->made = true;
        }
        return *p;
    }
    // The name and the piece after it, or none when the name does not convert apart from that
    // piece. Valid until the next name is made.
    std::optional<std::string_view> nameText(const Name& name, Next next) const {
        if (!name.apart[next]) return std::nullopt;
        const std::string_view texts(arena_.data() + name.off, 2 * name.size + arrow_.size() + close_.size());
        return next == kArrow ? texts.substr(0, name.size + arrow_.size()) : texts.substr(name.size + arrow_.size());
    }

    struct DateText {
        unsigned char size = 0;  // 0: not made yet
        char text[10];
    };
    // The days from..to of every entry, when they span no more than this.
    static constexpr int64_t kDateSpan = 8192;

    const Store& store_;
    const bool utf8_;
    int32_t dateBase_ = 0;
    std::vector<DateText> dates_;
    std::vector<Name> names_;
    std::string arena_;
    std::vector<Piece> titles_;
    Piece oddTitle_;
    Name oddName_[2];
    std::string sjName_;
    std::string daiko_, nth_, until_, arrowSj_, arrow_, closeSj_, close_, noGroup_, memberWord_, notInTable_,
        outsideCalendar_, notOnDuty_, coverOnDuty_, overlapping_;
};

}  // namespace

std::vector<std::pair<int, int>> overlappingSubstitutes(const Store& store) {
    return overlapsOf(store.Subs.entries, titleKeys(store));
}

std::vector<std::string> substituteWarnings(const Store& store) {
    std::vector<std::string> out;
    forEachSubstituteWarning(store, [&](std::string&& w) { out.push_back(std::move(w)); });
    return out;
}

void forEachSubstituteWarning(const Store& store, const std::function<void(std::string&&)>& warn) {
    if (store.Subs.entries.empty()) return;
    FindingTexts texts(store, false);
    TextBuffer text(256);
    forEachFinding(store, [&](int entry, int group, Finding f, int64_t value) {
        text.clear();
        texts.append(text, entry, group, f, value);
        warn(std::string(text.view()));
    });
}

void writeSubstituteWarnings(const Store& store, const std::string& prefix, bool utf8,
                             const std::function<void(std::string_view)>& sink) {
    if (store.Subs.entries.empty()) return;
    FindingTexts texts(store, utf8);
    const std::string lead = texts.out(prefix);
    TextBuffer text(kOutputPiece + 4096);
    forEachFinding(store, [&](int entry, int group, Finding f, int64_t value) {
        text.append(lead);
        texts.append(text, entry, group, f, value);
        text.append('\n');
        if (text.size() < kOutputPiece) return;
        sink(text.view());
        text.clear();
    });
    if (text.size()) sink(text.view());
}

}  // namespace rotamint
