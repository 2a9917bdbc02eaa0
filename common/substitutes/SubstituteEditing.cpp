/*
 * Checks, adds, changes and removes the store's substitute entries, and works out which duties an
 * entry takes over. Every add or change goes through checkSubstitute before the table is touched,
 * so a refused edit leaves the entries as they were. Entries are addressed by their position in
 * store.Subs.entries, and the two halves of a swap are tied only by a shared positive swap number.
 * The duty lookups come in two forms: SubstituteDuties answers one entry at a time as text, while
 * SubstituteDutyRows reads the groups once and prepares the rows of every entry meeting a range of
 * days. Both take the rows from firstDutyRows.
 */
#include "substitutes/SubstituteEditing.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

#include "calendar/CalendarLookup.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "files/SubstituteFile.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "text/SjisText.h"
#include "text/UserError.h"

namespace rotamint {
namespace {

std::string utf8(std::string_view sjis) { return toUtf8(std::string(sjis)); }

SubRefusal refusal(SubRefusal::Kind kind, std::string text) { return {kind, std::move(text), Date(), -1, 0, {}}; }

EditResult refused(SubRefusal r) {
    EditResult out = EditResult::refused(r.kind, EditBox::Warning, std::move(r.text));
    // Only a refusal that points at an existing entry (an overlap) carries its position on; the
    // others leave r.entry at -1 and the result's entries alone.
    if (r.entry >= 0) out.entries = {r.entry};
    return out;
}

EditResult changedEntries(std::vector<int> entries) {
    EditResult out = EditResult::done();
    out.entries = std::move(entries);
    return out;
}

}  // namespace

// Returns the first rule that e breaks, or nothing. The order matters: later tests and their
// messages rely on the earlier ones, such as the overlap search on days already known to be in
// order. An edit of an existing entry passes its position as ignoreEntry, as it would otherwise
// overlap itself.
std::optional<SubRefusal> checkSubstitute(const Store& store, const Substitute& e, int ignoreEntry) {
    using K = SubRefusal::Kind;
    if (substituteGroupIndex(store, e.group) < 0)
        return refusal(K::UnknownGroup, "当番グループ「" + utf8(e.group) + "」がありません。");
    for (const int64_t n : {static_cast<int64_t>(e.absent), static_cast<int64_t>(e.cover)}) {
        if (n < 1 || n > store.MemCount) {
            SubRefusal r = refusal(K::UnknownMember, "メンバー番号 " + std::to_string(n) + " はメンバー表にありません。");
            r.member = n;
            return r;
        }
    }
    if (e.absent == e.cover) return refusal(K::SameMember, "本人と代理が同じメンバーです。");
    if (e.to < e.from)
        return refusal(K::ToBeforeFrom, "終わりの日 " + e.to.text('/') + " が始めの日 " + e.from.text('/') + " より前です。");
    // Tested before the range of days, because the message further down quotes the calendar's
    // first and last day, which an empty calendar does not have.
    if (store.CalMax < 0) return refusal(K::NoCalendar, "カレンダーに日がありません。先にカレンダーを作ってください。");
    for (const Date d : {e.from, e.to}) {
        if (!DayCheck(store, d)) {
            SubRefusal r = refusal(K::OutsideCalendar, d.text('/') + " はカレンダーの範囲（" + ymdText(store.CalFirstYmd) + "～" +
                                                           ymdText(store.CalLastYmd) + "）の外です。");
            r.day = d;
            return r;
        }
    }
    if (auto why = noteRefusal(e.note)) {
        SubRefusal r = refusal(K::BadNote, utf8(*why) + "。");
        r.noteReason = utf8(*why);
        return r;
    }
    // Groups are compared by title key rather than by bytes, so two spellings with one key count
    // as the same group here.
    const std::string key = groupTitleKey(e.group);
    const auto& entries = store.Subs.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Substitute& o = entries[i];
        if (static_cast<int>(i) == ignoreEntry) continue;
        // Both ends of an entry are inclusive: the 1st to the 5th and the 5th to the 8th overlap,
        // and r.day becomes the 5th, the first shared day. Only the absent member is compared, so
        // one member may cover several others on the same day.
        if (o.absent == e.absent && !(o.to < e.from || e.to < o.from) && groupTitleKey(o.group) == key) {
            SubRefusal r = refusal(K::Overlap, "この日には同じメンバーの代理が既にあります: " +
                                                   utf8(substituteLabel(store, static_cast<int>(i))) +
                                                   "。先にそちらを取り消すか変更してください。");
            r.day = std::max(o.from, e.from);
            r.entry = static_cast<int>(i);
            return r;
        }
    }
    return std::nullopt;
}

// Applies the note rule of checkSubstitute to text as it is typed. The text has to be converted
// first, since noteRefusal judges the stored bytes and not the UTF-8 input.
TypedText checkNoteInput(std::string_view utf8Note) {
    TypedText t = typedText(utf8Note, kNoByteLimit, "メモ");
    if (t.accepted())
        if (auto why = noteRefusal(t.bytes)) t.refusal = utf8(*why) + "。";
    return t;
}

EditResult addSubstitute(Store& store, const Substitute& e) {
    auto& entries = store.Subs.entries;
    if (entries.size() >= kMaxSubstitutes)
        return refused(refusal(SubRefusal::Kind::Full, "代理は " + std::to_string(kMaxSubstitutes) + " 件までです。"));
    if (auto r = checkSubstitute(store, e)) return refused(std::move(*r));
    entries.push_back(e);
    return changedEntries({static_cast<int>(entries.size() - 1)});
}

// Records a swap as two entries: cover stands in for absent over out's days, and absent stands in
// for cover on returnDay. Both are checked before either is added, so a refusal never leaves half
// a swap. Checking each against the store alone is enough, because the two have different absent
// members and so cannot overlap each other.
EditResult addSwap(Store& store, const Substitute& out, Date returnDay) {
    auto& entries = store.Subs.entries;
    if (entries.size() + 2 > kMaxSubstitutes)
        return refused(refusal(SubRefusal::Kind::Full, "代理は " + std::to_string(kMaxSubstitutes) + " 件までです。"));
    // With swaps 1 and 3 in the table the new one gets 4. Entries outside a swap do not raise the
    // number, which therefore starts at 1 and stays clear of the values up to 0 that swapPartner
    // reads as no swap.
    int32_t number = 0;  // one past the highest swap number in use
    for (const Substitute& e : entries) number = std::max(number, e.swap);
    ++number;
    const Substitute away{out.group, out.from, out.to, out.absent, out.cover, out.note, number};
    const Substitute back{out.group, returnDay, returnDay, out.cover, out.absent, out.note, number};
    if (auto r = checkSubstitute(store, away)) return refused(std::move(*r));
    if (auto r = checkSubstitute(store, back)) return refused(std::move(*r));
    entries.push_back(away);
    entries.push_back(back);
    const int n = static_cast<int>(entries.size());
    return changedEntries({n - 2, n - 1});
}

EditResult changeSubstitute(Store& store, int entry, const Substitute& e) {
    auto& entries = store.Subs.entries;
    if (entry < 0 || static_cast<size_t>(entry) >= entries.size())
        return refused(refusal(SubRefusal::Kind::NoEntry, "その代理はもうありません。"));
    if (auto r = checkSubstitute(store, e, entry)) return refused(std::move(*r));
    // The swap number belongs to the table and not to the edit: it is saved before the entry is
    // overwritten and put back after, so whatever e.swap holds is ignored and a changed half keeps
    // its partner.
    const int32_t swap = entries[static_cast<size_t>(entry)].swap;
    entries[static_cast<size_t>(entry)] = e;
    entries[static_cast<size_t>(entry)].swap = swap;
    return changedEntries({entry});
}

// Removes this one entry even if it is half of a swap; the other half stays and keeps its number,
// without a partner. Later entries move down by one, so positions taken before the call no longer
// fit.
EditResult removeSubstitute(Store& store, int entry) {
    auto& entries = store.Subs.entries;
    if (entry < 0 || static_cast<size_t>(entry) >= entries.size())
        return refused(refusal(SubRefusal::Kind::NoEntry, "その代理はもうありません。"));
    entries.erase(entries.begin() + entry);
    return EditResult::done();
}

EditResult removeSwap(Store& store, int entry) {
    auto& entries = store.Subs.entries;
    if (entry < 0 || static_cast<size_t>(entry) >= entries.size())
        return refused(refusal(SubRefusal::Kind::NoEntry, "その代理はもうありません。"));
    const int partner = swapPartner(store.Subs, entry);
    // The later of the two goes first, so that the earlier position still fits for the second
    // erase: with entries 4 and 5, erasing 4 first would move the partner to 4. Without a partner
    // only the entry itself is removed.
    if (partner >= 0) entries.erase(entries.begin() + std::max(entry, partner));
    entries.erase(entries.begin() + (partner >= 0 ? std::min(entry, partner) : entry));
    return EditResult::done();
}

int swapPartner(const SubTable& table, int entry) {
    const auto& entries = table.entries;
    if (entry < 0 || static_cast<size_t>(entry) >= entries.size()) return -1;
    const int32_t number = entries[static_cast<size_t>(entry)].swap;
    if (number <= 0) return -1;
    // The two lines of a swap are written one after the other; a hand-edited file may part them.
    for (const int near : {entry + 1, entry - 1})
        if (near >= 0 && static_cast<size_t>(near) < entries.size() && entries[static_cast<size_t>(near)].swap == number)
            return near;
    // Reached only when neither neighbour has the number; the first other entry that has it is
    // then the partner.
    for (size_t i = 0; i < entries.size(); ++i)
        if (static_cast<int>(i) != entry && entries[i].swap == number) return static_cast<int>(i);
    return -1;
}

// Makes one row per plain entry and one per swap, placed where the swap's first half stands. Swap
// numbers 0, 4, 4, 4 give the rows (0, -1), (1, 2) and (3, -1).
std::vector<SubListRow> substituteListRows(const SubTable& table) {
    std::vector<SubListRow> rows;
    rows.reserve(table.entries.size());
    // The first entry of each swap number; a number met a third time starts a line of its own.
    std::unordered_map<int32_t, size_t> open;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const int32_t number = table.entries[i].swap;
        if (number > 0) {
            if (const auto it = open.find(number); it != open.end()) {
                rows[it->second].partner = static_cast<int>(i);
                // Forgetting the number once its pair is complete is what lets a third entry with
                // it open a new row instead of replacing the partner.
                open.erase(it);
                continue;
            }
            open.emplace(number, rows.size());
        }
        rows.push_back({static_cast<int>(i), -1});
    }
    return rows;
}

int substituteAt(const Store& store, int g, Date day, int64_t absent) {
    if (g < 0 || g >= store.TobCount) return -1;
    // The index is built for this single day on each call; code that asks about many days or
    // members does better to keep a SubIndex of its own.
    return SubIndex(store, day, day).find(g, day, absent);  // as the views apply the rule
}

// Finds who stands at a position of a team's list and which entry, if any, replaces them that day.
// A position past the end and a list that cannot be read both give nothing, so the caller needs no
// handler for UserError.
std::optional<ListedPlace> listedPlace(const Store& store, int group, int team, Date day, int position) {
    if (group < 0 || group >= store.TobCount || team < 0 || position < 0) return std::nullopt;
    const TobData& g = store.TobTable[static_cast<size_t>(group)];
    if (team >= g.RowCount) return std::nullopt;
    try {
        const std::vector<int64_t> numbers = teamMemberNumbers(g, team);
        if (static_cast<size_t>(position) >= numbers.size()) return std::nullopt;
        const int64_t listed = numbers[static_cast<size_t>(position)];
        return ListedPlace{group, listed, substituteAt(store, group, day, listed)};
    } catch (const UserError&) {
        return std::nullopt;
    }
}

// Tables built once from the store and shared by all calls of text(). As rows is overwritten by
// each call, one SubstituteDuties must not serve two threads at once.
struct SubstituteDuties::Lookups {
    RotationIndex cal;
    GroupTitleLookup groupOf;
    TeamsByMember teamsOf;
    std::vector<int> rows;  // reused by every entry
};

SubstituteDuties::SubstituteDuties(const Store& store)
    : store_(store),
      lookups_(std::make_unique<Lookups>(Lookups{RotationIndex(store), GroupTitleLookup(store), TeamsByMember(store), {}})) {}

SubstituteDuties::~SubstituteDuties() = default;

// Builds all the lookups for a single entry; for a list of entries, keep one SubstituteDuties and
// call its text().
std::string substituteDutyText(const Store& store, const Substitute& e) { return SubstituteDuties(store).text(e); }

namespace {

// A's duty rows of the first day of the entry (at most a year on) on which one of A's teams holds
// a named row, sorted; on a day team t holds the row HanIndex(t, -offset). Empty when none.
// Throws UserError where the group's rotation does.
void firstDutyRows(const TobData& g, const RotationIndex& cal, const Substitute& e, std::span<const int> teams,
                   std::vector<int>& rows) {
    rows.clear();
    if (teams.empty()) return;
    // The limit keeps an entry of many years from walking all its days when the member's teams
    // hold no named row.
    const Date last = std::min(e.to, e.from.addDays(366));
    // Days before the group's start hold no duty, so they are skipped; if the group starts after
    // the last day, the loop does not run and rows stays empty.
    for (Date d = std::max(e.from, g.StartDate); d <= last; d = d.addDays(1)) {
        if (!cal.isLoaded(d)) continue;
        const Rotation rot = RotationAt(g, cal, d);
        for (const int t : teams) {
            const int r = HanIndex(g, t, -rot.offset);
            if (!g.TobanNames[static_cast<size_t>(r)].empty()) rows.push_back(r);
        }
        if (rows.empty()) continue;
        std::sort(rows.begin(), rows.end());
        return;
    }
}

// A hash of a title's bytes for the lists' lookup of the groups' own titles: its size and its
// first and last eight bytes (titles of one office differ mostly at their ends).
uint64_t titleHash(std::string_view t) {
    // The hash only chooses where a search begins. Long titles that differ only in the middle hash
    // alike, so whoever uses it must still compare the titles themselves.
    uint64_t h = (t.size() + 1) * 0x9E3779B97F4A7C15ull;
    if (t.size() >= 8) {
        uint64_t a, b;
        std::memcpy(&a, t.data(), 8);
        std::memcpy(&b, t.data() + t.size() - 8, 8);
        h ^= a * 0xFF51AFD7ED558CCDull;
        h ^= (b ^ (b >> 31)) * 0xC4CEB9FE1A85EC53ull;
    } else {
        for (const char c : t) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    // Callers keep only the low bits, so the high bits, where the multiplications leave most of
    // their mixing, are folded down into them.
    return h ^ (h >> 29) ^ (h >> 47);
}

}  // namespace

// Gives the names of the rows found by firstDutyRows, joined by a dot. An unknown group, a
// rotation that throws and an entry without duties all give an empty text.
std::string SubstituteDuties::text(const Substitute& e) {
    const Store& store = store_;
    const int gi = lookups_->groupOf(e.group);
    if (gi < 0) return {};
    const TobData& g = store.TobTable[static_cast<size_t>(gi)];
    try {
        // A's teams, read once per group.
        const std::vector<int>& teams = lookups_->teamsOf.of(gi, e.absent);  // held until the next of()
        std::vector<int>& rows = lookups_->rows;
        firstDutyRows(g, lookups_->cal, e, teams, rows);
        static const std::string dot = sj("・");
        std::string duties;
        for (const int r : rows) {
            if (!duties.empty()) duties += dot;
            duties += g.TobanNames[static_cast<size_t>(r)];
        }
        return duties;
    } catch (const UserError&) {
    }
    return {};
}

// Sorts the entries by group first, so that each group's member lists are read once however many
// entries name it. Entries outside first..last or with an unknown group keep -1 in group_ and 0 in
// found_, which rows() reads as no duty.
SubstituteDutyRows::SubstituteDutyRows(const Store& store, Date first, Date last) {
    const auto& entries = store.Subs.entries;
    group_.assign(entries.size(), -1);
    found_.assign(entries.size(), 0);
    // The entries' groups, then the entries placed by group after a count.
    GroupTitleLookup groupOf(store);
    const auto groups = static_cast<size_t>(std::max(store.TobCount, 0));
    // Entries name their group by its own title as a rule: those titles are looked up by their
    // bytes first (to the group GroupTitleLookup gives them, which for two titles of one key is
    // the first), anything else by GroupTitleLookup's key.
    size_t slots = 8;
    while (slots < 4 * groups) slots *= 2;
    // The slot count is a power of two, so that & (slots - 1) can stand for a remainder, and at
    // least four times the groups, so that a probe always meets an empty slot and ends. Five
    // groups give 32 slots.
    std::vector<int> titleSlot(slots, -1), groupOfOwnTitle(groups);
    for (size_t g = 0; g < groups; ++g) {
        const std::string& title = store.TobTable[g].Title;
        groupOfOwnTitle[g] = groupOf(title);
        size_t k = titleHash(title) & (slots - 1);
        while (titleSlot[k] >= 0 && store.TobTable[static_cast<size_t>(titleSlot[k])].Title != title) k = (k + 1) & (slots - 1);
        if (titleSlot[k] < 0) titleSlot[k] = static_cast<int>(g);
    }
    auto groupOfTitle = [&](const std::string& title) {
        for (size_t k = titleHash(title) & (slots - 1); titleSlot[k] >= 0; k = (k + 1) & (slots - 1)) {
            const auto g = static_cast<size_t>(titleSlot[k]);
            if (store.TobTable[g].Title == title) return groupOfOwnTitle[g];
        }
        return groupOf(title);
    };
    std::vector<uint32_t> start(groups + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Substitute& e = entries[i];
        if (e.to < first || last < e.from) continue;
        const int gi = groupOfTitle(e.group);
        if (gi < 0) continue;
        group_[i] = static_cast<int8_t>(gi);
        ++start[static_cast<size_t>(gi) + 1];
    }
    // Turns the counts into start positions: counts of 2, 0 and 3 make start 0, 2, 2, 5, so group
    // 2 owns places 2 to 4 of byGroup. Equal neighbours mark a group without entries, which the
    // main loop skips.
    for (size_t g = 1; g <= groups; ++g) start[g] += start[g - 1];
    std::vector<uint32_t> byGroup(start.back()), next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < entries.size(); ++i)
        if (group_[i] >= 0) byGroup[next[static_cast<size_t>(group_[i])]++] = static_cast<uint32_t>(i);

    const RotationIndex cal(store);
    const auto members = static_cast<size_t>(std::max(store.MemCount, 0));
    // One group's lists at a time, as chains: member m's places are places[head[m]], then each
    // place's link in turn, latest team first (a team that lists m twice gives two places one
    // after the other).
    struct Place {
        int32_t link;
        int32_t member;
        int team;
    };
    std::vector<int32_t> head(members + 1);
    std::vector<Place> places;
    std::vector<int> teams, rows;
    for (size_t gi = 0; gi < groups; ++gi) {
        if (start[gi] == start[gi + 1]) continue;
        const TobData& g = store.TobTable[gi];
        // Resetting the heads is enough to drop the previous group's chains: places keeps its old
        // contents, but nothing links to them and count starts again at 0.
        std::fill(head.begin(), head.end(), -1);
        // k numbers take at least 2k - 1 bytes: places are written without a check of their own.
        size_t bound = 0;
        // A list "1,2,3" has 5 bytes and reserves 5 / 2 + 1 = 3 places.
        for (int t = 0; t < g.RowCount; ++t) bound += g.HanMembers[static_cast<size_t>(t)].size() / 2 + 1;
        if (places.size() < bound) places.resize(bound);
        int32_t count = 0;
        auto place = [&](int64_t m, int t) {
            if (m < 1 || m > store.MemCount) return;
            int32_t& h = head[static_cast<size_t>(m)];
            // The new place goes to the front of the member's chain. If member 7 is in teams 0 and
            // 2 and these are the first places made, place 0 links to -1, place 1 links to 0 and
            // head[7] is 1, so the chain gives team 2, then team 0.
            places[static_cast<size_t>(count)] = {h, static_cast<int32_t>(m), t};
            h = count++;
        };
        bool readable = true;
        try {
            for (int t = 0; t < g.RowCount; ++t) {
                // Digits and commas (the usual list) read here in one pass, by forEachMemberNumber's
                // rules; at the first other byte the list's places are taken back and it is read
                // by forEachMemberNumber itself, which throws where an item is not a number.
                const std::string& text = g.HanMembers[static_cast<size_t>(t)];
                const char* p = text.data();
                const char* const end = p + text.size();
                const int32_t listStart = count;
                while (p != end) {
                    if (*p == ',') {
                        ++p;
                        continue;
                    }
                    auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
                    // The subtraction is unsigned, so a byte below '0' wraps to a large number and
                    // this one comparison rejects the bytes on both sides of the digits.
                    if (digit > 9) break;
                    int64_t v = digit;
                    for (++p; p != end; ++p) {
                        digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
                        if (digit > 9) break;
                        // Past the saturation limit the digits are still consumed but v stops
                        // growing, so a very long number cannot overflow.
                        if (v < kNumberSaturation) v = v * 10 + digit;
                    }
                    if (p != end && *p != ',') break;
                    place(v, t);
                }
                if (p == end) continue;
                // Undone from the newest place back, since each link holds the head as it was just
                // before that place was added. For "3,12x" member 3 is taken out again here;
                // otherwise the second reading would list the member twice.
                while (count > listStart) {
                    const Place& back = places[static_cast<size_t>(--count)];
                    head[static_cast<size_t>(back.member)] = back.link;
                }
                forEachMemberNumber(g, t, [&](int64_t m) { place(m, t); });
            }
        } catch (const UserError&) {
            readable = false;  // no entry of the group has a duty, as the views refuse it
        }
        for (uint32_t k = start[gi]; readable && k < start[gi + 1]; ++k) {
            const uint32_t i = byGroup[k];
            const Substitute& e = entries[i];
            teams.clear();
            if (e.absent >= 1 && e.absent <= store.MemCount) {
                // Places of one team follow each other in the chain, so comparing with the last
                // team added is enough to drop repeats. The teams come out in descending order,
                // unlike in the branch below, which does no harm as firstDutyRows sorts the rows
                // it finds.
                for (int32_t p = head[static_cast<size_t>(e.absent)]; p >= 0; p = places[static_cast<size_t>(p)].link)
                    if (teams.empty() || teams.back() != places[static_cast<size_t>(p)].team)
                        teams.push_back(places[static_cast<size_t>(p)].team);
            } else {
                // A number outside the member table has no chain: the lists are read for it.
                for (int t = 0; t < g.RowCount; ++t) {
                    bool in = false;
                    forEachMemberNumber(g, t, [&](int64_t n) { in = in || n == e.absent; });
                    if (in) teams.push_back(t);
                }
            }
            try {
                firstDutyRows(g, cal, e, teams, rows);
            } catch (const UserError&) {
                // A throw may come after some rows were collected; clearing them makes the entry
                // count as one without duties.
                rows.clear();
            }
            // The usual single row is kept in found_ itself as row + 1, leaving 0 for none.
            // Several rows go to pool_ behind their count: row 3 alone gives 4, while rows 2 and 5
            // with an empty pool give kPooled + 0 and a pool of 2, 2, 5.
            if (rows.size() == 1) {
                found_[i] = static_cast<uint32_t>(rows.front()) + 1;
            } else if (!rows.empty()) {
                found_[i] = kPooled + static_cast<uint32_t>(pool_.size());
                pool_.push_back(static_cast<int>(rows.size()));
                pool_.insert(pool_.end(), rows.begin(), rows.end());
            }
        }
    }
}

// A single row is returned through one_, which the next call for such an entry overwrites: use or
// copy the span before asking for another entry. The entry must be a position in the table as it
// was at construction, as it is not checked here.
std::span<const int> SubstituteDutyRows::rows(size_t entry) const {
    const uint32_t& found = found_[entry];
    if (found == 0) return {};
    if (found < kPooled) {
        one_ = static_cast<int>(found) - 1;
        return {&one_, 1};
    }
    const size_t at = found - kPooled;
    return {pool_.data() + at + 1, static_cast<size_t>(pool_[at])};
}

std::string substituteDaysText(const Substitute& e) {
    // An entry of one day shows a single date instead of a range with two equal ends.
    if (e.to == e.from) return e.from.text('/');
    static const std::string through = sj("～");  // converted once: the list asks for every line
    std::string text = e.from.text('/');
    text += through;
    text += e.to.text('/');
    return text;
}

}  // namespace rotamint
