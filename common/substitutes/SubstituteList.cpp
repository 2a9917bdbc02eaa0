#include "substitutes/SubstituteList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "rotation/TeamMembers.h"
#include "substitutes/SubstituteEditing.h"
#include "text/Codec.h"

namespace rotamint {
namespace {

size_t at(int64_t i) { return static_cast<size_t>(i); }

// A tab would start a column of its own.
std::string tabsAsSpaces(std::string_view sj) {
    std::string text(sj);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The texts every line repeats (a thousand names, a title per group), each converted when it is
// first written. A duty is written as it is: most rows' duties come up a few times in a list.
class ListPieces {
public:
    ListPieces(const Store& store, OutputLines& out)
        : store_(store), out_(out), names_(at(std::max(store.MemCount, 0)), kNone), titles_(at(std::max(store.TobCount, 0)), kNone) {}

    void name(int64_t n) {
        if (n < 1 || n > store_.MemCount) [[unlikely]] {
            out_.put(tabsAsSpaces(memberNameText(store_, n)));
            return;
        }
        size_t& kept = names_[at(n - 1)];
        if (kept == kNone) [[unlikely]] kept = out_.keep(tabsAsSpaces(memberNameText(store_, n)));
        out_.putKept(kept);
    }
    // The entry's group text; gi the group it names, or -1.
    void group(const std::string& title, int gi) {
        if (gi < 0 || store_.TobTable[at(gi)].Title != title) {
            out_.put(tabsAsSpaces(title));
            return;
        }
        size_t& kept = titles_[at(gi)];
        if (kept == kNone) kept = out_.keep(tabsAsSpaces(title));
        out_.putKept(kept);
    }
    // A text met a few times only (a duty, a note), converted as it is written.
    void once(std::string_view sj) {
        if (sj.find('\t') == std::string_view::npos) out_.put(sj);
        else out_.put(tabsAsSpaces(sj));
    }

private:
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    const Store& store_;
    OutputLines& out_;
    std::vector<size_t> names_, titles_;  // kept pieces by member and group
};

// The entries' days fall on a few hundred dates, each written many times: a date's text is kept
// in a slot of its own by its day number.
class DateTexts {
public:
    void write(OutputLines& out, Date d) {
        Slot& s = slots_[static_cast<uint32_t>(d.serial()) % slots_.size()];
        if (!s.made || s.serial != d.serial()) {
            const std::string text = d.text('-');
            if (text.size() != sizeof s.text) {
                out.ascii(text);
                return;
            }
            std::memcpy(s.text, text.data(), sizeof s.text);
            s.serial = d.serial();
            s.made = true;
        }
        out.ascii(std::string_view(s.text, sizeof s.text));
    }

private:
    struct Slot {
        bool made = false;
        int32_t serial = 0;
        char text[10] = {};
    };
    std::array<Slot, 1024> slots_{};
};

void writeNumber(OutputLines& out, size_t n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.ascii(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
}

}  // namespace

void writeSubstituteList(const Store& store, Date first, Date last, OutputLines& out) {
    const auto& entries = store.Subs.entries;
    if (entries.empty()) return;  // nothing to make the lookups for
    const SubstituteDutyRows duties(store, first, last);
    ListPieces pieces(store, out);
    DateTexts dates;
    static const std::string dot = sj("・");
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Substitute& e = entries[i];
        if (e.to < first || last < e.from) continue;
        writeNumber(out, i + 1);
        out.ascii('\t');
        dates.write(out, e.from);
        out.ascii('\t');
        dates.write(out, e.to);
        out.ascii('\t');
        const int gi = duties.group(i);
        pieces.group(e.group, gi);
        out.ascii('\t');
        const std::span<const int> rows = duties.rows(i);
        if (rows.size() == 1) {
            pieces.once(store.TobTable[at(gi)].TobanNames[at(rows.front())]);
        } else if (!rows.empty()) {
            // Joined before it is converted: a name ending in a lead byte pairs with the dot's first.
            const TobData& g = store.TobTable[at(gi)];
            joined.clear();
            for (const int r : rows) {
                if (!joined.empty()) joined += dot;
                joined += g.TobanNames[at(r)];
            }
            pieces.once(joined);
        }
        out.ascii('\t');
        pieces.name(e.absent);
        out.ascii('\t');
        pieces.name(e.cover);
        out.ascii('\t');
        out.put(std::string_view(e.note));
        // A swap's line names the entry of its other day.
        if (const int partner = swapPartner(store.Subs, static_cast<int>(i)); partner >= 0) {
            out.ascii('\t');
            writeNumber(out, static_cast<size_t>(partner) + 1);
        }
        out.endLine();
    }
}

}  // namespace rotamint
