/*
 * Resolves who serves in whose place on a given day. Group titles are reduced to keys and resolved
 * to group indexes, SubIndex::build files the kept entries under their group as sorted spans, and
 * teamDay reads one team's places through those spans. servesInGroup and coverClash build on
 * teamDay, while proposeReturnDay asks the index directly. A SubIndex points at the store and
 * holds positions in its entry table, so the store must outlive it and those positions hold only
 * while the table keeps its order. The functions at the end edit or describe that table without an
 * index.
 */
#include "substitutes/Substitutes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "text/Codec.h"
#include "text/SjisText.h"
#include "text/TypedText.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

// A negative int would turn into a huge index here, so a -1 result has to be ruled out before it
// is used.
size_t at(int i) { return static_cast<size_t>(i); }

}  // namespace

std::string groupTitleKey(std::string_view title) { return spaceInsensitiveKey(title); }

int substituteGroupIndex(const Store& store, std::string_view title) {
    const std::string key = groupTitleKey(title);
    for (int g = 0; g < store.TobCount; ++g)
        if (groupTitleKey(store.TobTable[at(g)].Title) == key) return g;
    return -1;
}

GroupTitleLookup::GroupTitleLookup(const Store& store) {
    // The first group of a key wins, as substituteGroupIndex finds it.
    for (int g = store.TobCount - 1; g >= 0; --g) groupOfKey_[groupTitleKey(store.TobTable[at(g)].Title)] = g;
}

namespace {

// lookup uses this for titles longer than 16 bytes. A 20-byte title is mixed as bytes 0-7, then
// 8-15, then 12-19, so no byte is missed and no partial word has to be padded. memcpy is used
// because the text need not be aligned.
uint64_t titleHash(std::string_view t) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = t.size() * kMul;
    size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, t.data() + i, 8);
        h = std::rotl((h ^ w) * kMul, 29);
    }
    // The last eight bytes (read again where they overlap), or the few there are.
    uint64_t w = 0;
    if (t.size() >= 8)
        std::memcpy(&w, t.data() + t.size() - 8, 8);
    else
        for (const char c : t) w = w << 8 | static_cast<unsigned char>(c);
    h = std::rotl((h ^ w) * kMul, 29);
    // A product carries a byte's change only upward: the high bits are folded down before the
    // low ones pick the slot.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

}  // namespace

int GroupTitleLookup::lookup(const std::string& title) {
    // The slots are made on first use, which is why the inline operator tests for an empty table
    // before it probes. The size starts at 64 and only doubles, so size minus one works as the
    // mask.
    if (seen_.empty()) seen_.resize(64);
    // A short title is compared and hashed as two words.
    const bool isShort = title.size() <= kShortTitle;
    const ShortTitle words = isShort ? shortTitle(title) : ShortTitle{};
    const uint64_t h = isShort ? shortHash(words, title.size()) : titleHash(title);
    const size_t mask = seen_.size() - 1;
    size_t i = h & mask;
    // Linear probing ends because at least half the slots are free on entry. On a miss, i is left
    // at the free slot where the title is stored below.
    for (; seen_[i].used; i = (i + 1) & mask) {
        const Seen& s = seen_[i];
        if (s.hash != h || s.size != title.size()) continue;
        if (isShort ? s.first == words.first && s.last == words.last : s.title == title) return s.group;
    }
    // Only a title not seen before pays for making a key. The result is stored even when it is -1,
    // so an unknown title is also resolved once.
    const auto key = groupOfKey_.find(groupTitleKey(title));
    const int group = key != groupOfKey_.end() ? key->second : -1;
    seen_[i] = {isShort ? std::string() : title, h, words.first, words.last, title.size(), group, true};
    // With 64 slots the 33rd title brings the doubled count to 66 and the table grows. The slot
    // number i is stale after that, so the local group is returned.
    if (++seenCount_ * 2 > seen_.size()) grow();
    return group;
}

// After the swap old holds the filled slots and seen_ the empty ones, twice as many. Each title is
// placed by its stored hash without being read again, and needs no comparison because the titles
// are already distinct.
void GroupTitleLookup::grow() {
    std::vector<Seen> old(seen_.size() * 2);
    old.swap(seen_);
    const size_t mask = seen_.size() - 1;
    for (Seen& s : old) {
        if (!s.used) continue;
        size_t i = s.hash & mask;
        while (seen_[i].used) i = (i + 1) & mask;
        seen_[i] = std::move(s);
    }
}

SubIndex::SubIndex(const Store& store) : store_(&store) {
    // With the widest possible range the overlap test passes for every entry, so only an unknown
    // group title can keep one out.
    build(Date(std::numeric_limits<int32_t>::min()), Date(std::numeric_limits<int32_t>::max()));
}

SubIndex::SubIndex(const Store& store, Date from, Date to) : store_(&store) { build(from, to); }

void SubIndex::build(Date from, Date to) {
    // none() relies on this exit with its range 1..0: without it, an entry running from day 0 to
    // day 1 would pass the overlap test below.
    if (to < from) return;
    // Both ends are inclusive: an entry for days 5..9 meets 9..12 but not 10..12.
    build([&](const Substitute& s) { return !(s.to < from || to < s.from); });
}

SubIndex SubIndex::except(const Store& store, Date from, Date to, int ignoreEntry) {
    SubIndex index;
    index.store_ = &store;
    if (to < from) return index;
    // The entry is recognised by its address, which works because build walks the same vector by
    // reference. An index outside the table gives null, which matches no entry, so nothing is left
    // out.
    const Substitute* ignored =
        ignoreEntry >= 0 && static_cast<size_t>(ignoreEntry) < store.Subs.entries.size() ? &store.Subs.entries[at(ignoreEntry)] : nullptr;
    index.build([&](const Substitute& s) { return &s != ignored && !(s.to < from || to < s.from); });
    return index;
}

SubIndex SubIndex::forMember(const Store& store, int64_t member) {
    return forMember(store, member, Date(std::numeric_limits<int32_t>::min()), Date(std::numeric_limits<int32_t>::max()));
}

SubIndex SubIndex::forMember(const Store& store, int64_t member, Date from, Date to) {
    SubIndex index;
    index.store_ = &store;
    if (to < from) return index;
    auto meets = [&](const Substitute& s) { return !(s.to < from || to < s.from); };
    // The members whose places the member may take: a later entry for one of them may give the
    // place to someone else, so all their entries are kept.
    std::vector<uint64_t> absents;
    // This needs a pass of its own, because an entry that matters may stand before the one that
    // shows it does. If entry 4 has member 5 cover 3 and entry 1 gives 3's place to 8, both are
    // kept. Groups are not compared, so entries for 3 in other groups come along too.
    for (const Substitute& s : store.Subs.entries)
        if (s.cover == member && s.absent >= 0 && meets(s)) MemberBits::add(absents, s.absent);
    if (member >= 0) MemberBits::add(absents, member);
    index.build([&](const Substitute& s) { return MemberBits::has(absents, s.absent) && meets(s); });
    return index;
}

template <class Keep>
void SubIndex::build(Keep keep) {
    const auto& entries = store_->Subs.entries;
    if (entries.empty()) return;
    std::optional<GroupTitleLookup> groupOf;  // made when the first entry is kept
    for (size_t i = 0; i < entries.size(); ++i) {
        const Substitute& s = entries[i];
        if (!keep(s)) continue;
        if (!groupOf) groupOf.emplace(*store_);
        const int g = (*groupOf)(s.group);
        // An entry whose title matches no group is dropped here and not counted, so empty() can be
        // true although the table has entries.
        if (g < 0) continue;
        // Sized only when the first entry is filed; until then groupHas answers false from the
        // size alone.
        if (byGroup_.empty()) byGroup_.resize(at(store_->TobCount));
        GroupSpans& group = byGroup_[at(g)];
        group.spans.push_back({s.absent, s.from.serial(), s.to.serial(), static_cast<int32_t>(i), s.cover, 0});
        // The bit set cannot hold negative numbers, so they share one flag. mayName is asked
        // before the bit is set, which puts each number's digits in namedDigits only once.
        if (s.absent < 0) {
            group.namesNegative = true;
        } else if (!group.mayName(s.absent)) {
            group.namedDigits.push_back(std::to_string(s.absent));
            MemberBits::add(group.named, s.absent);
        }
        if (s.cover >= 0) MemberBits::add(group.covers, s.cover);
        ++count_;
    }
    for (auto& group : byGroup_) {
        auto& spans = group.spans;
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
            return a.member != b.member ? a.member < b.member : a.from != b.from ? a.from < b.from : a.entry < b.entry;
        });
        // The running maximum needs the sorted order and starts afresh at each member. Spans
        // 1..30, 5..6 and 10..12 of one member all get maxTo 30, which tells findSpan on day 20 to
        // keep going back past the two short ones.
        for (size_t k = 0; k < spans.size(); ++k)
            spans[k].maxTo = k > 0 && spans[k - 1].member == spans[k].member ? std::max(spans[k - 1].maxTo, spans[k].to)
                                                                           : spans[k].to;
    }
}

// A number of a plain list is read without a limit below kNumberSaturation, so the text of a
// list that names m holds m's digits (after any leading zeros) wherever it names m.
static_assert(kNumberSaturation > std::numeric_limits<int32_t>::max());

bool SubIndex::listMayNameIn(int g, std::string_view list) const {
    if (!isPlainCommaList(list)) return true;
    // A plain substring search may say yes too often, as 12 is found in "112", but it does not
    // miss a number that is listed.
    for (const std::string& digits : byGroup_[at(g)].namedDigits)
        if (list.find(digits) != std::string_view::npos) return true;
    return false;
}

const SubIndex::Span* SubIndex::findSpan(int g, Date day, int64_t member) const {
    const auto& spans = byGroup_[at(g)].spans;
    const int32_t d = day.serial();
    // The spans of this member that begin on or before the day; going back from the last one,
    // no earlier span reaches the day once the running latest end lies before it.
    auto last = std::upper_bound(spans.begin(), spans.end(), std::pair<int64_t, int32_t>{member, d},
                                 [](const std::pair<int64_t, int32_t>& key, const Span& s) {
                                     // A span that begins on the day itself does not compare
                                     // greater than the key, so it stays among the candidates.
                                     return key.first != s.member ? key.first < s.member : key.second < s.from;
                                 });
    const Span* found = nullptr;
    while (last != spans.begin()) {
        const Span& s = *--last;
        if (s.member != member || s.maxTo < d) break;
        // The highest entry index wins, not the latest start, so the walk cannot stop at the first
        // span that holds the day.
        if (s.to >= d && (found == nullptr || s.entry > found->entry)) found = &s;
    }
    return found;
}

std::string coverNameText(const Store& store, int64_t cover, int64_t absent) {
    // "（代理：A）" would read as "A is the substitute", the wrong way round.
    std::string out;
    appendMemberName(out, store, cover);
    out += sj("（");
    appendMemberName(out, store, absent);
    out += sj(" の代理）");
    return out;
}

// Places are stored in list order, which the distinct lists below keep. A UserError from an
// unreadable team list passes through to the caller.
TeamDay teamDay(const Store& store, const SubIndex& subs, int g, int team, Date day) {
    TeamDay out;
    forEachServedPlace(store, subs, g, team, day, [&](int, const ServedPlace& p) { out.places.push_back(p); });
    return out;
}

namespace {

void addDistinct(std::vector<int64_t>& v, int64_t m) {
    if (std::find(v.begin(), v.end(), m) == v.end()) v.push_back(m);
}

}  // namespace

TeamDay::Part TeamDay::part(int64_t m) const {
    bool listedHere = false, own = false, covers = false;
    for (const ServedPlace& p : places) {
        if (p.listed == m) {
            listedHere = true;
            own = own || p.serving == m;
        } else if (p.serving == m) {
            covers = true;
        }
    }
    // The order of the tests is the rule. With places 3 served by 8 and 4 served by 3, member 3 is
    // both listed and covering, and the answer is Covering rather than Away.
    return own ? Part::Own : covers ? Part::Covering : listedHere ? Part::Away : Part::None;
}

std::vector<int64_t> TeamDay::coveredBy(int64_t m) const {
    std::vector<int64_t> out;
    for (const ServedPlace& p : places)
        if (p.serving == m && p.listed != m) addDistinct(out, p.listed);
    return out;
}

int64_t TeamDay::coverOf(int64_t m) const {
    for (const ServedPlace& p : places)
        if (p.listed == m && p.serving != m) return p.serving;
    return 0;
}

std::vector<int64_t> TeamDay::listed() const {
    std::vector<int64_t> out;
    for (const ServedPlace& p : places) addDistinct(out, p.listed);
    return out;
}

std::vector<int64_t> TeamDay::serving() const {
    std::vector<int64_t> out;
    for (const ServedPlace& p : places) addDistinct(out, p.serving);
    return out;
}

// covering and away read the same changed places from opposite ends: 3 served by 8 gives 8 here
// and 3 there. An entry that names one member on both sides changes nothing and shows in neither.
std::vector<int64_t> TeamDay::covering() const {
    std::vector<int64_t> out;
    for (const ServedPlace& p : places)
        if (p.serving != p.listed) addDistinct(out, p.serving);
    return out;
}

std::vector<int64_t> TeamDay::away() const {
    std::vector<int64_t> out;
    for (const ServedPlace& p : places)
        if (p.serving != p.listed) addDistinct(out, p.listed);
    return out;
}

bool listedOnDuty(const Store& store, int g, Date day, int64_t member) {
    const TobData& group = store.TobTable[at(g)];
    if (day < group.StartDate) return false;
    const RotationIndex cal(store);
    const Rotation rot = RotationAt(group, cal, day);
    if (rot.outsideCalendar) return false;
    for (int r = 0; r < group.RowCount; ++r) {
        // A row without a duty name is not a duty, so the team that falls on it is not on duty
        // through it.
        if (group.TobanNames[at(r)].empty()) continue;
        bool in = false;
        forEachMemberNumber(group, HanIndex(group, r, rot.offset), [&](int64_t n) { in = in || n == member; });
        if (in) return true;
    }
    return false;
}

bool servesInGroup(const Store& store, const RotationIndex& cal, const SubIndex& subs, int g, Date day, int64_t member) {
    const TobData& group = store.TobTable[at(g)];
    if (day < group.StartDate) return false;
    const Rotation rot = RotationAt(group, cal, day);
    if (rot.outsideCalendar) return false;
    for (int r = 0; r < group.RowCount; ++r) {
        if (group.TobanNames[at(r)].empty()) continue;
        const TeamDay::Part part = teamDay(store, subs, g, HanIndex(group, r, rot.offset), day).part(member);
        // Away does not count: the member is listed, but others hold every place of theirs.
        if (part == TeamDay::Part::Own || part == TeamDay::Part::Covering) return true;
    }
    return false;
}

CoverClash coverClash(const Store& store, const Substitute& e, int ignoreEntry) {
    CoverClash out;
    const int g = substituteGroupIndex(store, e.group);
    if (g < 0 || e.to < e.from) return out;
    // The entry being changed must stay out, or its old version could make the cover look already
    // on duty.
    const SubIndex subs = SubIndex::except(store, e.from, e.to, ignoreEntry);
    const RotationIndex cal(store);
    // Set once a group is reported or has thrown, so that it is not asked again on later days.
    std::vector<bool> warned(at(store.TobCount), false);
    for (Date d = e.from; d <= e.to; d = d.addDays(1)) {
        try {
            // On a day when the absent member holds no duty the entry gives no place away, so the
            // other groups are not looked at either.
            if (!listedOnDuty(store, g, d, e.absent)) continue;
            if (!out.sameGroup && servesInGroup(store, cal, subs, g, d, e.cover)) out.sameGroup = d;
        } catch (const UserError&) {
            return out;  // a group the views refuse: the edit's own checks speak for it
        }
        for (int o = 0; o < store.TobCount; ++o) {
            if (o == g || warned[at(o)]) continue;
            try {
                if (servesInGroup(store, cal, subs, o, d, e.cover)) {
                    warned[at(o)] = true;
                    out.otherGroups.emplace_back(o, d);
                }
            } catch (const UserError&) {
                warned[at(o)] = true;
            }
        }
    }
    // Clashes were found day by day; sorting puts them in group order. A group occurs at most
    // once, so its day never decides.
    std::sort(out.otherGroups.begin(), out.otherGroups.end());
    return out;
}

std::optional<Date> proposeReturnDay(const Store& store, int g, int64_t absent, int64_t cover, Date from) {
    if (g < 0 || g >= store.TobCount || store.CalMax < 0) return std::nullopt;
    const TobData& group = store.TobTable[at(g)];
    const RotationIndex cal(store);
    const Date last = *Date::fromYmd(store.CalLastYmd);
    // On the return day A covers B: not a day B's place is already given (the swap would be
    // refused as an overlap), nor one A is away, nor one A already fills someone's place.
    const SubIndex subs(store, from, last);
    // Positions of the entries that have the absent member fill a place in this group, leaving out
    // those that end before the search starts.
    std::vector<int> coveredByA;
    if (subs.groupHas(g)) {
        GroupTitleLookup groupOf(store);
        const auto& entries = store.Subs.entries;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].cover == absent && !(entries[i].to < from) && groupOf(entries[i].group) == g)
                coveredByA.push_back(static_cast<int>(i));
    }
    auto taken = [&](Date d) {
        if (!subs.groupHas(g)) return false;
        if (subs.find(g, d, cover) >= 0 || subs.find(g, d, absent) >= 0) return true;
        for (const int i : coveredByA) {
            const Substitute& e = store.Subs.entries[at(i)];
            // The entry counts only if it is the one in force. If entry 2 gives a place to A and
            // entry 5 gives the same place and day to someone else, find returns 5 and entry 2
            // does not make the day taken.
            if (e.from <= d && d <= e.to && subs.find(g, d, e.absent) == i) return true;
        }
        return false;
    };
    for (Date d = std::max(from, group.StartDate); d <= last; d = d.addDays(1)) {
        // isLoaded has to come first, since position is used directly as an index into the
        // calendar table.
        if (!cal.isLoaded(d) || store.CalTable[at(cal.position(d))].Holiday == 1) continue;
        const Rotation rot = RotationAt(group, cal, d);
        bool coverOn = false, absentOn = false;
        for (int r = 0; r < group.RowCount; ++r) {
            if (group.TobanNames[at(r)].empty()) continue;
            forEachMemberNumber(group, HanIndex(group, r, rot.offset), [&](int64_t n) {
                coverOn = coverOn || n == cover;
                absentOn = absentOn || n == absent;
            });
        }
        // Decided only after all rows are read, because the absent member may be listed in a later
        // duty than the cover.
        if (coverOn && !absentOn && !taken(d)) return d;
    }
    return std::nullopt;
}

int renameSubstituteGroup(SubTable& table, std::string_view oldTitle, const std::string& newTitle) {
    // The key is a copy made before any entry changes, so oldTitle may view one of the titles
    // being overwritten.
    const std::string key = groupTitleKey(oldTitle);
    int n = 0;
    for (Substitute& s : table.entries)
        if (groupTitleKey(s.group) == key) {
            s.group = newTitle;
            ++n;
        }
    return n;
}

int dropSubstituteGroup(SubTable& table, std::string_view title) {
    const std::string key = groupTitleKey(title);
    const auto before = table.entries.size();
    // The remaining entries keep their order, which decides who wins an overlap, but their
    // positions shift, so a SubIndex made earlier no longer matches the table.
    std::erase_if(table.entries, [&](const Substitute& s) { return groupTitleKey(s.group) == key; });
    return static_cast<int>(before - table.entries.size());
}

std::string substituteLabel(const Store& store, int entry) {
    // Converted once and kept, since messages may name a great many entries.
    static const std::string nth = sj("件目（"), until = sj("～"), arrow = sj("→"), close = sj("）");
    const Substitute& s = store.Subs.entries[at(entry)];
    std::string out;
    out.reserve(96);
    // Entries are counted from 0 in the table and from 1 in messages.
    out += std::to_string(entry + 1);
    out += nth;
    out += s.from.text('/');
    // An entry for a single day shows one date, not a range.
    if (s.to != s.from) {
        out += until;
        out += s.to.text('/');
    }
    out += ' ';
    out += s.group;
    out += ' ';
    appendMemberName(out, store, s.absent);
    out += arrow;
    appendMemberName(out, store, s.cover);
    out += close;
    return out;
}

int substituteUsageCount(const SubTable& table, int64_t member) {
    int n = 0;
    for (const Substitute& s : table.entries) n += (s.absent == member) + (s.cover == member);
    return n;
}

}  // namespace rotamint
