#include "editing/StoreHistory.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "rotation/TeamMembers.h"
#include "text/SjisText.h"

namespace rotamint {
namespace {

// The used records and the one an add writes next, within the table.
template <class Table>
size_t usedPlusOne(const Table& table, int used) {
    // With 12 records used in a table of 1000, 13 are taken; a full table has no extra one, and a
    // negative count is treated as 0.
    return std::min(table.size(), static_cast<size_t>(std::max(used, 0)) + 1);
}

// n must not exceed the table's size, which usedPlusOne sees to.
template <class Table>
auto copyUsed(const Table& table, size_t n) {
    return std::vector<typename Table::value_type>(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n));
}

// The run from the first to the last record that differs between `before` and the table now.
template <class T, class Table>
ChangedRun<T> changedRun(const std::vector<T>& before, const Table& now) {
    ChangedRun<T> run;
    size_t first = 0;
    // Only the records in the snapshot are compared, so an edit may fill at most one record beyond
    // those used before it; further ones would go unrecorded.
    const size_t n = before.size();
    while (first < n && before[first] == now[first]) ++first;
    if (first == n) return run;
    // The record at `first` differs, so the backward search stops there at the latest. A B C D
    // against A X C Y gives first 1 and last 4: the unchanged C is stored as well, which keeps the
    // run in one piece.
    size_t last = n;
    while (before[last - 1] == now[last - 1]) --last;
    run.first = first;
    run.before.assign(before.begin() + static_cast<std::ptrdiff_t>(first), before.begin() + static_cast<std::ptrdiff_t>(last));
    run.after.assign(now.begin() + static_cast<std::ptrdiff_t>(first), now.begin() + static_cast<std::ptrdiff_t>(last));
    return run;
}

template <class T, class Table>
void putRun(const ChangedRun<T>& run, const std::vector<T>& values, Table& table) {
    // Both sides of a run have the same length, so either overwrites the same records and nothing
    // after them shifts.
    std::copy(values.begin(), values.end(), table.begin() + static_cast<std::ptrdiff_t>(run.first));
}

template <class T>
bool sameRecords(const ChangedRun<T>& a, const ChangedRun<T>& b) {
    return a.first == b.first && a.before.size() == b.before.size();
}

template <class T>
void absorbRun(ChangedRun<T>& run, const ChangedRun<T>& later) {
    // The older "before" stays, so reverting the joined change goes back past both edits. The two
    // runs must cover the same records.
    if (!later.empty()) run.after = later.after;
}

}  // namespace

StoreSnapshot::StoreSnapshot(const Store& store, StorePart part) : part_(part) {
    switch (part) {
        case StorePart::Calendar:
            // The calendar passes CalMax + 1 as its used count, so a CalMax of 30 copies 32
            // records.
            days_ = copyUsed(store.CalTable, usedPlusOne(store.CalTable, store.CalMax + 1));
            calMax_ = store.CalMax;
            calFirst_ = store.CalFirstYmd;
            calLast_ = store.CalLastYmd;
            break;
        case StorePart::Members: {
            // Names and keys are copied to the same length because a member's name and key share
            // one position.
            const size_t n = usedPlusOne(store.MemTable, store.MemCount);
            names_ = copyUsed(store.MemTable, n);
            keys_ = copyUsed(store.MemKeys, n);
            memCount_ = store.MemCount;
            break;
        }
        case StorePart::Groups:
            // TobBlank (the last record) is not the editors' to change.
            groups_ = copyUsed(store.TobTable, std::min(usedPlusOne(store.TobTable, store.TobCount), size_t{kMaxGroups}));
            tobCount_ = store.TobCount;
            // The substitutes are copied whole, since they are compared and put back as a list and
            // not as a run.
            subs_ = store.Subs.entries;
            break;
    }
}

StoreChange::StoreChange(const StoreSnapshot& before, const Store& now) : part_(before.part_) {
    switch (part_) {
        case StorePart::Calendar:
            days_ = changedRun(before.days_, now.CalTable);
            calMax_ = {before.calMax_, now.CalMax};
            calFirst_ = {before.calFirst_, now.CalFirstYmd};
            calLast_ = {before.calLast_, now.CalLastYmd};
            break;
        case StorePart::Members:
            names_ = changedRun(before.names_, now.MemTable);
            keys_ = changedRun(before.keys_, now.MemKeys);
            memCount_ = {before.memCount_, now.MemCount};
            break;
        case StorePart::Groups:
            groups_ = changedRun(before.groups_, now.TobTable);
            tobCount_ = {before.tobCount_, now.TobCount};
            // Holds two full lists, so it is filled only when the substitutes really changed.
            if (before.subs_ != now.Subs.entries) subs_.emplace(before.subs_, now.Subs.entries);
            break;
    }
}

bool StoreChange::empty() const {
    return days_.empty() && calMax_.first == calMax_.second && calFirst_.first == calFirst_.second &&
           calLast_.first == calLast_.second && names_.empty() && keys_.empty() &&
           memCount_.first == memCount_.second && groups_.empty() && tobCount_.first == tobCount_.second &&
           !subs_.has_value();
}

void StoreChange::apply(Store& store) const { put(store, true); }

void StoreChange::revert(Store& store) const { put(store, false); }

void StoreChange::put(Store& store, bool after) const {
    // Picks the new or old half of a before/after pair, to match the run written beside it.
    auto side = [after](const auto& pair) { return after ? pair.second : pair.first; };
    switch (part_) {
        case StorePart::Calendar:
            putRun(days_, after ? days_.after : days_.before, store.CalTable);
            store.CalMax = side(calMax_);
            store.CalFirstYmd = side(calFirst_);
            store.CalLastYmd = side(calLast_);
            break;
        case StorePart::Members:
            putRun(names_, after ? names_.after : names_.before, store.MemTable);
            putRun(keys_, after ? keys_.after : keys_.before, store.MemKeys);
            store.MemCount = side(memCount_);
            break;
        case StorePart::Groups:
            putRun(groups_, after ? groups_.after : groups_.before, store.TobTable);
            store.TobCount = side(tobCount_);
            // The whole list is replaced, so entries added or removed by the edit are covered too.
            if (subs_) store.Subs.entries = after ? subs_->second : subs_->first;
            break;
    }
}

// `later` must start from the state this change ended in. Every refusal comes before the first
// assignment, so on false this change is still intact and both can be kept as separate steps.
bool StoreChange::absorb(const StoreChange& later) {
    if (later.part_ != part_) return false;
    // Runs of different records cannot be joined without the values between them; a run that
    // one of the two left alone joins either way.
    auto fits = [](const auto& mine, const auto& theirs) {
        return mine.empty() || theirs.empty() || sameRecords(mine, theirs);
    };
    auto runsAgree = [](const auto& mine, const auto& theirs) { return !mine.empty() || theirs.empty(); };
    if (!fits(days_, later.days_) || !fits(names_, later.names_) || !fits(keys_, later.keys_) ||
        !fits(groups_, later.groups_))
        return false;
    // A run that only the later edit touched has no "before" here: the records as the later
    // edit found them are the ones before this change too, since this change left them alone.
    if (!runsAgree(days_, later.days_)) days_ = later.days_;
    else absorbRun(days_, later.days_);
    if (!runsAgree(names_, later.names_)) names_ = later.names_;
    else absorbRun(names_, later.names_);
    if (!runsAgree(keys_, later.keys_)) keys_ = later.keys_;
    else absorbRun(keys_, later.keys_);
    if (!runsAgree(groups_, later.groups_)) groups_ = later.groups_;
    else absorbRun(groups_, later.groups_);
    // Only the second halves move on; the first halves still hold the counts from before the
    // earlier edit.
    calMax_.second = later.calMax_.second;
    calFirst_.second = later.calFirst_.second;
    calLast_.second = later.calLast_.second;
    memCount_.second = later.memCount_.second;
    tobCount_.second = later.tobCount_.second;
    if (later.subs_) {
        if (subs_) subs_->second = later.subs_->second;
        else subs_ = later.subs_;
    }
    // Typed back to where it started: the merged step changes nothing.
    if (groups_.before == groups_.after) groups_ = {};
    // A name changed from A to B and then back to A leaves equal sides here. Clearing the run lets
    // empty() report that nothing is left, provided the counts agree as well.
    if (days_.before == days_.after) days_ = {};
    if (names_.before == names_.after) names_ = {};
    if (keys_.before == keys_.after) keys_ = {};
    if (subs_ && subs_->first == subs_->second) subs_.reset();
    return true;
}

namespace {

// The numbers of a group's teams that name no one by the rule of `numbers`. Text that is no
// number names no one by number either way.
template <class Numbers>
void addUnknownOfTeams(const Numbers& numbers, const TobData& group, std::set<std::string>& unknown) {
    for (int r = 0; r < group.RowCount && r < kRowSlots; ++r)
        forEachCommaItem(group.HanMembers[static_cast<size_t>(r)], [&](std::string_view item) {
            if (wholeNumber(item) && !numbers.names(item)) unknown.emplace(item);
        });
}

// Which member numbers name a member: a member's key, or the place of a member added since the
// load (it has no key yet; the teams name it by its place). The plain rule, as unknownMembers
// reads it; the step's check reads by the table below, which the tests hold to this one.
class MemberNumbers {
public:
    explicit MemberNumbers(const Store& store) : store_(store) {
        known_.reserve(static_cast<size_t>(std::clamp(store.MemCount, 0, kMaxMembers)));
        for (int i = 0; i < store.MemCount && i < kMaxMembers; ++i) known_.insert(store.MemKeys[static_cast<size_t>(i)]);
    }
    bool names(std::string_view item) const {
        if (known_.contains(item)) return true;
        const auto n = wholeNumber(item);
        return n && *n >= 1 && *n <= store_.MemCount && store_.MemKeys[static_cast<size_t>(*n - 1)].empty();
    }
    void addUnknown(const TobData& group, std::set<std::string>& unknown) const { addUnknownOfTeams(*this, group, unknown); }
    void addUnknown(const std::vector<Substitute>& entries, std::set<std::string>& unknown) const {
        for (const Substitute& e : entries)
            for (const int32_t m : {e.absent, e.cover})
                if (std::string n = std::to_string(m); !names(n)) unknown.insert(std::move(n));
    }

private:
    const Store& store_;
    std::unordered_set<std::string_view> known_;
};

// The same rule, read for many numbers at once: a key in plain decimal (digits, no leading zero)
// is found by its value in a table, and so is an item in that form, which can only equal such a
// key; any other key or item goes through the set of texts. A step reads about ten thousand
// numbers, and hashing each one's text was most of its check.
class MemberNumberTable {
public:
    explicit MemberNumberTable(const Store& store) : store_(store) {
        for (int i = 0; i < store.MemCount && i < kMaxMembers; ++i) {
            const std::string& key = store.MemKeys[static_cast<size_t>(i)];
            if (const auto v = plainDecimal(key); v && *v < kTableSize) {
                if (byValue_.size() <= static_cast<size_t>(*v)) byValue_.resize(static_cast<size_t>(*v) + 1);
                byValue_[static_cast<size_t>(*v)] = true;
            } else {
                known_.insert(key);
            }
        }
    }
    bool names(std::string_view item) const {
        if (const auto v = plainDecimal(item)) return byKey(*v, item) || byPlace(*v);
        if (known_.contains(item)) return true;
        const auto n = wholeNumber(item);
        return n && byPlace(*n);
    }
    void addUnknown(const TobData& group, std::set<std::string>& unknown) const { addUnknownOfTeams(*this, group, unknown); }
    void addUnknown(const std::vector<Substitute>& entries, std::set<std::string>& unknown) const {
        for (const Substitute& e : entries)
            for (const int32_t m : {e.absent, e.cover}) {
                const bool named = m >= 0 ? byKey(m, {}) || byPlace(m) : known_.contains(std::to_string(m));
                if (!named) unknown.insert(std::to_string(m));
            }
    }

private:
    static constexpr int64_t kTableSize = int64_t{1} << 16;
    // Digits only, no leading zero ("0" itself is plain); at most 18 of them.
    static std::optional<int64_t> plainDecimal(std::string_view s) {
        if (s.empty() || s.size() > 18 || (s[0] == '0' && s.size() > 1)) return std::nullopt;
        int64_t v = 0;
        for (const char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    }
    // v >= 0 in plain decimal; text is its form when at hand (made only when the table cannot say).
    bool byKey(int64_t v, std::string_view text) const {
        if (v < kTableSize) return static_cast<size_t>(v) < byValue_.size() && byValue_[static_cast<size_t>(v)];
        return text.empty() ? known_.contains(std::to_string(v)) : known_.contains(text);
    }
    bool byPlace(int64_t n) const {
        return n >= 1 && n <= store_.MemCount && store_.MemKeys[static_cast<size_t>(n - 1)].empty();
    }
    const Store& store_;
    std::vector<bool> byValue_;
    std::unordered_set<std::string_view> known_;  // the keys the table does not hold
};

}  // namespace

std::set<std::string> unknownMembers(const Store& store) {
    const MemberNumbers numbers(store);
    std::set<std::string> unknown;
    for (int g = 0; g < store.TobCount && g < kMaxGroups; ++g) numbers.addUnknown(store.TobTable[static_cast<size_t>(g)], unknown);
    numbers.addUnknown(store.Subs.entries, unknown);
    return unknown;
}

// A number names a member by a key or by the place of a member without one, so a member step can
// leave a number naming no one only when a key goes or such a place stops being one: whether
// either happens is read from the member table alone, without the teams.
bool StoreChange::losesMemberNumbers(const Store& store, bool redo) const {
    const auto count = [](int n) { return static_cast<size_t>(std::clamp(n, 0, kMaxMembers)); };
    const size_t nowCount = count(store.MemCount);
    const size_t afterCount = count(redo ? memCount_.second : memCount_.first);
    const std::vector<std::string>& run = redo ? keys_.after : keys_.before;
    auto keyAfter = [&](size_t i) -> std::string_view {
        if (i >= keys_.first && i < keys_.first + run.size()) return run[i - keys_.first];
        return store.MemKeys[i];
    };
    std::unordered_set<std::string_view> keysAfter;
    keysAfter.reserve(afterCount);
    for (size_t i = 0; i < afterCount; ++i)
        if (const std::string_view k = keyAfter(i); !k.empty()) keysAfter.insert(k);
    for (size_t i = 0; i < nowCount; ++i) {
        const std::string& key = store.MemKeys[i];
        if (key.empty()) {
            // Place i + 1 names this member now; after the step only if a member without a key
            // stands there.
            if (i >= afterCount || !keyAfter(i).empty()) return true;
        } else if (!keysAfter.contains(key)) {
            return true;
        }
    }
    return false;
}

bool StoreChange::bringsInMissingMembers(Store& store, bool redo) const {
    switch (part_) {
        case StorePart::Calendar: return false;
        case StorePart::Members: {
            if (!losesMemberNumbers(store, redo)) return false;
            const auto before = unknownMembers(store);
            put(store, redo);
            const auto after = unknownMembers(store);
            put(store, !redo);
            return !std::ranges::includes(before, after);
        }
        case StorePart::Groups: break;
    }
    // After the step the unknown numbers are those of the records it leaves alone, which were
    // unknown before as well, and those of what it writes: only these can be new.
    const MemberNumberTable numbers(store);
    std::set<std::string> written;
    const std::vector<TobData>& records = redo ? groups_.after : groups_.before;
    const int countAfter = redo ? tobCount_.second : tobCount_.first;
    const int visible = std::min(countAfter, kMaxGroups);
    for (size_t i = 0; i < records.size(); ++i)
        if (groups_.first + i < static_cast<size_t>(std::max(visible, 0))) numbers.addUnknown(records[i], written);
    // A count that grows shows records the run may not hold (left as they were in the table).
    for (int g = std::max(store.TobCount, 0); g < visible; ++g) {
        const auto at = static_cast<size_t>(g);
        if (at < groups_.first || at >= groups_.first + records.size()) numbers.addUnknown(store.TobTable[at], written);
    }
    if (subs_) numbers.addUnknown(redo ? subs_->second : subs_->first, written);
    if (written.empty()) return false;
    return !std::ranges::includes(unknownMembers(store), written);
}

}  // namespace rotamint
