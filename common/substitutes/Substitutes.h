#pragma once
// The substitute rule: on the days of an entry, in its group, member A's place is taken by
// member B wherever A is listed in the team that holds one of the group's duties; A does not
// serve there, B does. The rotation itself never moves. Where two entries name the same A, group
// and day, the later one in the table wins (the command line refuses to add such an overlap, and
// `check` warns about one found in the file).
//
// Every output reads the rule through forEachServedPlace (or teamDay, which collects it), so the
// views, the month table, the viewer, the personal table, tally and ics name the same people:
//
//   const SubIndex subs(store, date, date);        // once per refresh; nothing when there are none
//   forEachServedPlace(store, subs, g, team, date, [&](int position, const ServedPlace& p) {
//       // p.serving serves in p.listed's place (p.entry >= 0: an entry put them there)
//   });
//
// The pitfalls the rule settles: a member who fills two places of one duty holds one duty-day
// there, not two; a member away from their own place who fills another's place in the same duty
// serves in it (TeamDay::Part::Covering).
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/Store.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"

namespace rotamint {

// The title as groups are matched: every half-width and full-width space removed.
std::string groupTitleKey(std::string_view title);
// The group (0..TobCount-1) whose title matches, or -1.
int substituteGroupIndex(const Store& store, std::string_view title);

// substituteGroupIndex for many titles: the groups' keys made once, each distinct title resolved
// once. Holds the store's titles as they were when made.
class GroupTitleLookup {
public:
    explicit GroupTitleLookup(const Store& store);
    int operator()(const std::string& title) {
        // A short title seen before (nearly every lookup) is found here, without a call.
        if (title.size() <= kShortTitle && !seen_.empty()) {
            const ShortTitle w = shortTitle(title);
            const uint64_t h = shortHash(w, title.size());
            const size_t mask = seen_.size() - 1;
            for (size_t i = h & mask; seen_[i].used; i = (i + 1) & mask) {
                const Seen& s = seen_[i];
                if (s.hash == h && s.size == title.size() && s.first == w.first && s.last == w.last) return s.group;
            }
        }
        return lookup(title);
    }

private:
    // A title of up to 16 bytes as two words and its length, which tell it from every other title:
    // its first eight bytes and its last eight (overlapping), or the few there are, zero-padded.
    static constexpr size_t kShortTitle = 16;
    struct ShortTitle {
        uint64_t first = 0, last = 0;
    };
    static ShortTitle shortTitle(std::string_view t) {
        ShortTitle w;
        if (t.size() >= 8) {
            std::memcpy(&w.first, t.data(), 8);
            std::memcpy(&w.last, t.data() + t.size() - 8, 8);
        } else {
            for (const char c : t) w.first = w.first << 8 | static_cast<unsigned char>(c);
        }
        return w;
    }
    static uint64_t shortHash(ShortTitle w, size_t size) {
        // Titles of one office differ mostly in their last bytes, the high ones of `last`: a
        // product carries a change only upward, so the high bits are folded down twice before
        // the low ones pick the slot.
        uint64_t h = w.first * 0x9E3779B97F4A7C15ull ^ w.last ^ size;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
    // Every other lookup: a long title, or one not seen before.
    int lookup(const std::string& title);

    // Each distinct title once, open-addressed by a hash of its bytes taken eight at a time
    // (std::hash of every entry's title was most of a lookup); a power of two of slots, at most
    // half of them used.
    struct Seen {
        std::string title;  // a title longer than 16 bytes; a shorter one is its two words
        uint64_t hash = 0;
        uint64_t first = 0, last = 0;
        size_t size = 0;
        int group = -1;
        bool used = false;
    };
    void grow();
    std::unordered_map<std::string, int> groupOfKey_;
    std::vector<Seen> seen_;
    size_t seenCount_ = 0;
};

// A lookup by group, day and member, built once per query from the store's substitutes. Costs
// nothing to build or ask when there are none.
class SubIndex {
    // A set of non-negative member numbers, a bit each.
    struct MemberBits {
        static bool has(const std::vector<uint64_t>& bits, int64_t member) {
            if (member < 0) return false;
            const auto word = static_cast<uint64_t>(member) >> 6;
            return word < bits.size() && ((bits[word] >> (static_cast<uint64_t>(member) & 63)) & 1) != 0;
        }
        static void add(std::vector<uint64_t>& bits, int64_t member) {
            const auto word = static_cast<size_t>(member) >> 6;
            if (word >= bits.size()) bits.resize(word + 1);
            bits[word] |= uint64_t{1} << (static_cast<uint64_t>(member) & 63);
        }
    };

public:
    // Every entry.
    explicit SubIndex(const Store& store);
    // The entries that meet from..to but the one at `ignoreEntry` (the entry a change replaces).
    static SubIndex except(const Store& store, Date from, Date to, int ignoreEntry);
    // Only the entries that bear on member m's duties: those that name m as away, and every
    // entry for a member whose place m takes in one of them (a later one may take the place
    // from m). Enough to ask about any place that m holds or may fill, on any day.
    static SubIndex forMember(const Store& store, int64_t member);
    // The same for the days from..to only.
    static SubIndex forMember(const Store& store, int64_t member, Date from, Date to);
    // Only the entries that meet from..to (cheaper when a query looks at a few days).
    SubIndex(const Store& store, Date from, Date to);
    // An index that holds no entry.
    static SubIndex none(const Store& store) { return SubIndex(store, Date(1), Date(0)); }

    bool empty() const { return count_ == 0; }
    // Whether any entry of the index names group g.
    bool groupHas(int g) const { return static_cast<size_t>(g) < byGroup_.size() && !byGroup_[static_cast<size_t>(g)].spans.empty(); }
    // The entry (index into store.Subs.entries) that takes member n's place in group g on the
    // day, or -1 when n serves as listed.
    int find(int g, Date day, int64_t member) const {
        const Span* s = latestSpan(g, day, member);
        return s != nullptr ? s->entry : -1;
    }
    // The member who takes member n's place in group g on the day (the cover of find()'s entry,
    // as the index was made: an index kept past a change of the entries reads no stale entry).
    std::optional<int64_t> coverOf(int g, Date day, int64_t member) const {
        const Span* s = latestSpan(g, day, member);
        return s != nullptr ? std::optional<int64_t>(s->cover) : std::nullopt;
    }
    // The entry and cover of find(), together.
    struct Taken {
        int entry;
        int64_t cover;
    };
    std::optional<Taken> taken(int g, Date day, int64_t member) const {
        const Span* s = latestSpan(g, day, member);
        return s != nullptr ? std::optional<Taken>(Taken{s->entry, s->cover}) : std::nullopt;
    }
    // False when team list `list` of group g names nobody whose place an entry of the index
    // takes on any of its days: then everyone listed serves, and find() need not be asked.
    // Almost every team is such. A list of digits and commas names m only where m's digits stand
    // in its text, so a search for those digits answers without reading the list's numbers (a
    // false "may" costs only the lookups); any other list answers true (its numbers are read,
    // and checked, by the caller).
    bool listMayName(int g, std::string_view list) const { return groupHas(g) && listMayNameIn(g, list); }
    // Whether an entry of group g names member n, as the one away or as the one who covers.
    bool names(int g, int64_t member) const {
        if (!groupHas(g)) return false;
        const GroupSpans& group = byGroup_[static_cast<size_t>(g)];
        return group.mayName(member) || MemberBits::has(group.covers, member);
    }
    const Substitute& entry(int i) const { return store_->Subs.entries[static_cast<size_t>(i)]; }

private:
    SubIndex() = default;
    template <class Keep>
    void build(Keep keep);
    void build(Date from, Date to);
    struct Span;
    const Span* latestSpan(int g, Date day, int64_t member) const {
        return groupHas(g) && byGroup_[static_cast<size_t>(g)].mayName(member) ? findSpan(g, day, member) : nullptr;
    }
    const Span* findSpan(int g, Date day, int64_t member) const;
    bool listMayNameIn(int g, std::string_view list) const;
    struct Span {
        int32_t member, from, to, entry, cover;
        int32_t maxTo;  // the latest `to` of this member's spans up to here (sorted by from)
    };
    struct GroupSpans {
        std::vector<Span> spans;  // sorted by member, then from
        // A bit per member number named by a span (negative numbers: one flag): the views ask
        // for every member of every team of a day, and almost every answer is "serves", which
        // this answers without a search.
        std::vector<uint64_t> named;
        bool namesNegative = false;
        std::vector<std::string> namedDigits;  // each non-negative number named, in decimal
        std::vector<uint64_t> covers;          // the same bits for the members who cover
        bool mayName(int64_t member) const { return member < 0 ? namesNegative : MemberBits::has(named, member); }
    };
    const Store* store_ = nullptr;
    std::vector<GroupSpans> byGroup_;  // by group index
    size_t count_ = 0;
};

// Who serves in one place of a team's list on a day.
struct ServedPlace {
    int64_t listed = 0;   // the member the team lists there
    int64_t serving = 0;  // who serves there: `listed`, or the cover of `entry`
    int entry = -1;       // the entry that takes the place (index into store.Subs.entries), or -1
    bool operator==(const ServedPlace&) const = default;
};

// THE reading of the rule. Every output (the views, on-duty, the viewer, the month table, the
// personal table, tally, ics) asks it, so they cannot disagree about who serves:
// f(position, ServedPlace) for every place of team `team`'s list in group g on the day, in list
// order. A team whose list names nobody away that day is read without a lookup. Throws
// UserError for a list that is not numbers, as forEachMemberNumber does.
// Always: a caller that knows the list names someone away skips the question.
// Plain: the caller has found the list to be digits and commas (isPlainCommaList), so it is read
// without that test again.
enum class PlaceLookup { IfListMayName, Always };
enum class ListShape { Unread, Plain };
template <class F>
void forEachServedPlace(const Store& store, const SubIndex& subs, int g, int team, Date day, PlaceLookup lookup, F&& f,
                        ListShape shape = ListShape::Unread) {
    const TobData& group = store.TobTable[static_cast<size_t>(g)];
    int position = 0;
    if (lookup == PlaceLookup::IfListMayName && !subs.listMayName(g, group.HanMembers[static_cast<size_t>(team)])) {
        auto place = [&](int64_t n) { f(position++, ServedPlace{n, n, -1}); };
        if (shape == ListShape::Plain) forEachPlainListNumber(group.HanMembers[static_cast<size_t>(team)], place);
        else forEachMemberNumber(group, team, place);
        return;
    }
    forEachMemberNumber(group, team, [&](int64_t n) {
        const auto t = subs.taken(g, day, n);
        f(position++, t ? ServedPlace{n, t->cover, t->entry} : ServedPlace{n, n, -1});
    });
}
template <class F>
void forEachServedPlace(const Store& store, const SubIndex& subs, int g, int team, Date day, F&& f) {
    forEachServedPlace(store, subs, g, team, day, PlaceLookup::IfListMayName, std::forward<F>(f));
}

// One team's places on one day, and what they say of each member. A duty held for a day is one
// duty-day for every member who serves in it, however many places that member fills.
struct TeamDay {
    std::vector<ServedPlace> places;

    // How member m takes part: in a place of m's own; only in others' places (Covering, also
    // when m is away from m's own place in the same team); listed, with every place of m's
    // taken by others (Away); or not at all.
    enum class Part { None, Own, Covering, Away };
    Part part(int64_t m) const;
    // The members whose places m fills, distinct, in list order.
    std::vector<int64_t> coveredBy(int64_t m) const;
    // The member who fills m's place (the first such place), or 0.
    int64_t coverOf(int64_t m) const;
    // Distinct members, in list order: those listed, those who serve, those who fill a place
    // that is not theirs, those listed whose places others fill.
    std::vector<int64_t> listed() const;
    std::vector<int64_t> serving() const;
    std::vector<int64_t> covering() const;
    std::vector<int64_t> away() const;
};
TeamDay teamDay(const Store& store, const SubIndex& subs, int g, int team, Date day);

// Whether member m serves (in a place of their own or in someone's) in one of group g's named
// duties on the day, by the rule as `subs` holds it. Throws UserError as the rotation does.
bool servesInGroup(const Store& store, const RotationIndex& cal, const SubIndex& subs, int g, Date day, int64_t member);

// Where the cover (B) of entry e would already serve on a day e gives B a place, that is a day
// of e on which A holds one of the group's duties: in e's own group (B would be there twice) and
// in the other groups (B has two duties that day). The entry at ignoreEntry is left out (a change
// of it). The first such day, and each other group with its first such day, in group order.
struct CoverClash {
    std::optional<Date> sameGroup;
    std::vector<std::pair<int, Date>> otherGroups;
};
CoverClash coverClash(const Store& store, const Substitute& e, int ignoreEntry = -1);

// The serving member's name with whose place it is: "B の名前（A の名前 の代理）".
std::string coverNameText(const Store& store, int64_t cover, int64_t absent);

// Whether member n (1-based) holds one of group g's named duties on the day by the rotation alone
// (listed in the team that holds it; the day not before the start). Throws UserError as the
// rotation does.
bool listedOnDuty(const Store& store, int g, Date day, int64_t member);

// The day a swap proposes for A to cover B: the first loaded, non-holiday day on or after
// `from` on which B holds one of the group's duties by the rotation and A holds none, and no
// entry of the group already gives B's place away, takes A's place or has A fill someone's;
// nullopt when the calendar has none.
std::optional<Date> proposeReturnDay(const Store& store, int g, int64_t absent, int64_t cover, Date from);

// Entries overlapping on the same group, A and day: for each, the earlier entry's index and the
// later one's (which wins).
std::vector<std::pair<int, int>> overlappingSubstitutes(const Store& store);

// The group editor's helpers: a renamed group carries its entries; a deleted one drops them.
// Both compare titles with groupTitleKey and return how many entries they touched.
int renameSubstituteGroup(SubTable& table, std::string_view oldTitle, const std::string& newTitle);
int dropSubstituteGroup(SubTable& table, std::string_view title);
// What `check` warns about, one Shift_JIS line per finding: an unknown group, a member not in the
// member table, days outside the calendar, an entry whose A holds none of the group's duties
// on any of its days, B already on duty in the group on such a day, overlapping entries.
std::vector<std::string> substituteWarnings(const Store& store);
// The same, each handed to `warn` as it is found (an overlap of many entries is a finding per
// pair: a file of thousands of overlapping entries gives millions of lines, never held at once).
void forEachSubstituteWarning(const Store& store, const std::function<void(std::string&&)>& warn);
// The same findings as lines "<prefix><finding>\n" handed to sink in pieces of whole lines
// (about 64 KiB each), as OutputLines writes text: byte for byte what printing the Shift_JIS
// lines would write (UTF-8 as toUtf8Stream(text, sink, true) gives it, or Shift_JIS with CR and
// CR LF as LF). prefix: Shift_JIS that ends in a space.
void writeSubstituteWarnings(const Store& store, const std::string& prefix, bool utf8,
                             const std::function<void(std::string_view)>& sink);
// "N件目（YYYY/MM/DD〜YYYY/MM/DD グループ 本人→代理）": an entry as messages name it.
std::string substituteLabel(const Store& store, int entry);

// How many entries name member n (1-based) as A or B.
int substituteUsageCount(const SubTable& table, int64_t member);

}  // namespace rotamint
