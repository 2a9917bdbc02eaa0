// What `check` says about the substitutes: the findings of each entry in file order, then the
// overlaps. The findings are found once and written in either output encoding from pieces
// converted once (a thousand names, a title per group, a few messages, through OutputLines):
// converting the whole text afterwards cost more than finding it.
#include "substitutes/Substitutes.h"

#include <algorithm>
#include <array>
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
#include "text/OutputLines.h"
#include "text/SjisText.h"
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
    // Every byte counts, eight at a time (a title is a dozen bytes or two).
    auto hash = [](const std::string& t) {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ t.size();
        size_t i = 0;
        for (; i + 8 <= t.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, t.data() + i, 8);
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        uint64_t w = 0;
        std::memcpy(&w, t.data() + i, t.size() - i);
        h ^= w;
        // Mixed so that every byte reaches the low bits the table is indexed by.
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
        h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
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

// Member m's teams in group g: by the lists of a group read once into a chain of places per
// member, for the numbers of the member table; any other number is looked for in every list.
class GroupTeams {
public:
    explicit GroupTeams(const Store& store) : store_(store), head_(at(std::max(store.MemCount, 0)) + 1, -1) {}
    // Reads group g's lists when every one is digits and commas (then nothing can fail, and each
    // is read without that test again); false when one is not.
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
        for (int t = 0; t < group_->RowCount; ++t)
            if (!isPlainCommaList(group_->HanMembers[at(t)])) return false;
        for (int t = 0; t < group_->RowCount; ++t) {
            forEachPlainListNumber(group_->HanMembers[at(t)], [&](int64_t v) {
                if (static_cast<uint64_t>(v) - 1 >= members) return;  // also 0: no member
                int32_t& head = head_[static_cast<size_t>(v)];
                team_[at(places)] = t;
                next_[at(places)] = head;
                head = places++;
            });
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

// The fixed words of the findings (Shift_JIS).
struct FindingWords {
    std::string nth = sj("件目（"), until = sj("～"), arrow = sj("→"), close = sj("）: "),
                noGroup = sj("そのタイトルの当番グループがありません"), memberWord = sj("メンバー "),
                notInTable = sj(" はメンバー表にいません"), outsideCalendar = sj("カレンダーの範囲外の日があります"),
                notOnDuty = sj("本人はこの期間、このグループの当番ではありません"),
                coverOnDuty = sj(" は代理の人もこのグループの当番です"),
                overlapping = sj("件目と同じ本人・グループ・日が重なっています（後の行が優先されます）");
};
const FindingWords& findingWords() {
    static const FindingWords words;
    return words;
}

// check's lines "<prefix>daiko.txt: <label>: <message>" through OutputLines, the texts of the
// store kept converted once: each group's title with the space after it, each member's name
// with the "→" after it as A and with the "）: " after it as B, a date's text per day. Each kept
// piece ends in a space or in a byte that no pair begins with, so its reading ends with it
// whatever follows (a name's lone lead byte at its end takes the "→" 's first byte, inside the
// piece, as printing the whole line would). Pinned by
// SubstituteWarnings.WrittenInEitherEncodingAsTheTextConverted.
class FindingLines {
public:
    FindingLines(const Store& store, const std::string& prefix, bool utf8, const std::function<void(std::string_view)>& sink)
        : store_(store), out_(utf8, sink), names_(at(std::max(store.MemCount, 0)) + 1, {kNone, kNone}),
          titles_(at(store.TobCount), kNone) {
        const FindingWords& w = words_;
        lead_ = out_.keep(prefix + "daiko.txt: ");
        nth_ = out_.keep(w.nth);
        until_ = out_.keep(w.until);
        noGroup_ = out_.keep(w.noGroup);
        memberWord_ = out_.keep(w.memberWord);
        notInTable_ = out_.keep(w.notInTable);
        outsideCalendar_ = out_.keep(w.outsideCalendar);
        notOnDuty_ = out_.keep(w.notOnDuty);
        coverOnDuty_ = out_.keep(w.coverOnDuty);
        overlapping_ = out_.keep(w.overlapping);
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

    // One finding's line; group: the entry's (-1: none).
    void line(int entry, int group, Finding f, int64_t value) {
        const Substitute& s = store_.Subs.entries[at(entry)];
        out_.putKept(lead_);
        number(int64_t{entry} + 1);
        out_.putKept(nth_);
        date(s.from);
        if (s.to != s.from) {
            out_.putKept(until_);
            date(s.to);
        }
        out_.ascii(' ');
        if (group >= 0 && store_.TobTable[at(group)].Title == s.group) {
            size_t& kept = titles_[at(group)];
            if (kept == kNone) kept = out_.keep(s.group + ' ');
            out_.putKept(kept);
        } else {
            out_.put(s.group + ' ');
        }
        name(s.absent, kArrow);
        name(s.cover, kClose);
        switch (f) {
            case Finding::NoGroup: out_.putKept(noGroup_); break;
            case Finding::NotInTable:
                out_.putKept(memberWord_);
                number(value);
                out_.putKept(notInTable_);
                break;
            case Finding::OutsideCalendar: out_.putKept(outsideCalendar_); break;
            case Finding::NotOnDuty: out_.putKept(notOnDuty_); break;
            case Finding::CoverOnDuty:
                date(Date(static_cast<int32_t>(value)));
                out_.putKept(coverOnDuty_);
                break;
            case Finding::Overlap:
                number(value + 1);
                out_.putKept(overlapping_);
                break;
        }
        out_.endLine();
    }
    void finish() { out_.finish(); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    enum Next { kArrow, kClose };
    // The days from..to of every entry, when they span no more than this, have their texts kept.
    static constexpr int64_t kDateSpan = 8192;
    struct DateText {
        unsigned char size = 0;  // 0: not made yet; 0xFF: not kept (a year outside 0..9999)
        char text[10];
    };

    void number(int64_t n) {
        char digits[24];
        out_.ascii(std::string_view(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)));
    }
    // Date::text('/'), made once per day.
    void date(Date d) {
        const int64_t k = static_cast<int64_t>(d.serial()) - dateBase_;
        if (k < 0 || k >= static_cast<int64_t>(dates_.size())) {
            out_.ascii(d.text('/'));
            return;
        }
        DateText& t = dates_[static_cast<size_t>(k)];
        if (t.size == 0) {
            const std::string made = d.text('/');
            t.size = made.size() == sizeof t.text ? static_cast<unsigned char>(made.size()) : 0xFF;
            std::memcpy(t.text, made.data(), std::min(made.size(), sizeof t.text));
        }
        if (t.size == 0xFF) out_.ascii(d.text('/'));
        else out_.ascii(std::string_view(t.text, t.size));
    }
    // Member n's name and the piece after it, kept once per member of the table and role.
    void name(int64_t n, Next next) {
        const std::string& after = next == kArrow ? words_.arrow : words_.close;
        if (n < 1 || n > store_.MemCount) {
            out_.put(memberNameText(store_, n) + after);
            return;
        }
        size_t& kept = names_[static_cast<size_t>(n)][next];
        if (kept == kNone) kept = out_.keep(store_.MemTable[static_cast<size_t>(n - 1)] + after);
        out_.putKept(kept);
    }

    const Store& store_;
    const FindingWords& words_ = findingWords();
    OutputLines out_;
    std::vector<std::array<size_t, 2>> names_;
    std::vector<size_t> titles_;
    int32_t dateBase_ = 0;
    std::vector<DateText> dates_;
    size_t lead_ = 0, nth_ = 0, until_ = 0, noGroup_ = 0, memberWord_ = 0, notInTable_ = 0, outsideCalendar_ = 0,
           notOnDuty_ = 0, coverOnDuty_ = 0, overlapping_ = 0;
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
    const FindingWords& words = findingWords();
    std::string label;
    int labelOf = -1;
    forEachFinding(store, [&](int entry, int, Finding f, int64_t value) {
        if (labelOf != entry) {
            label = "daiko.txt: " + substituteLabel(store, entry) + ": ";
            labelOf = entry;
        }
        std::string w = label;
        switch (f) {
            case Finding::NoGroup: w += words.noGroup; break;
            case Finding::NotInTable: w += words.memberWord + std::to_string(value) + words.notInTable; break;
            case Finding::OutsideCalendar: w += words.outsideCalendar; break;
            case Finding::NotOnDuty: w += words.notOnDuty; break;
            case Finding::CoverOnDuty: w += Date(static_cast<int32_t>(value)).text('/') + words.coverOnDuty; break;
            case Finding::Overlap: w += std::to_string(value + 1) + words.overlapping; break;
        }
        warn(std::move(w));
    });
}

void writeSubstituteWarnings(const Store& store, const std::string& prefix, bool utf8,
                             const std::function<void(std::string_view)>& sink) {
    if (store.Subs.entries.empty()) return;
    FindingLines lines(store, prefix, utf8, sink);
    forEachFinding(store, [&](int entry, int group, Finding f, int64_t value) { lines.line(entry, group, f, value); });
    lines.finish();
}

}  // namespace rotamint
