#include "views/ViewRows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "text/Codec.h"
#include "text/SjisText.h"
#include "rotation/Rotation.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "text/UserError.h"
#include "views/ViewTexts.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// Rows of the group that the views show: those with a duty name.
int shownRows(const TobData& g) {
    int n = 0;
    for (int r = 0; r < g.RowCount; ++r)
        if (!g.TobanNames[at(r)].empty()) ++n;
    return n;
}

// Walks the shown rows group by group, calling perRow(group index, group, row, rotation); the
// group's rotation is computed once, at its first shown row, and only when the date is not
// before its start (an Interval of 0 fails there). Returns the error that stopped the walk.
// When the group's rotation fails, stoppedAt(group index, group, row) is told the first shown row
// of that group before the error is returned.
// known: each group's rotation on the day, found by an earlier walk of the same day that met no
// error; then no calendar index is made.
template <class PerRow, class StoppedAt>
std::optional<std::string> walkShownRows(const Store& store, Date date, PerRow perRow, StoppedAt stoppedAt,
                                         const std::vector<Rotation>* known = nullptr) {
    std::optional<RotationIndex> index;
    if (!known) index.emplace(store);
    try {
        for (int gi = 0; gi < store.TobCount; ++gi) {
            const TobData& g = store.TobTable[at(gi)];
            if (shownRows(g) == 0) continue;
            Rotation rot{true, 0, false};
            if (known) {
                rot = (*known)[at(gi)];
            } else if (!(date < g.StartDate)) {
                const RotationIndex& cal = *index;
                try {
                    rot = RotationAt(g, cal, date);
                } catch (const UserError&) {
                    int first = 0;
                    while (g.TobanNames[at(first)].empty()) ++first;
                    stoppedAt(gi, g, first);
                    throw;
                }
            }
            for (int r = 0; r < g.RowCount; ++r)
                if (!g.TobanNames[at(r)].empty()) perRow(gi, g, r, rot);
        }
    } catch (const UserError& e) {
        return e.text();
    }
    return std::nullopt;
}
template <class PerRow>
std::optional<std::string> walkShownRows(const Store& store, Date date, PerRow perRow) {
    return walkShownRows(store, date, perRow, [](int, const TobData&, int) {});
}

template <class Row, class Fill>
ViewResult<Row> buildRows(const Store& store, Date date, Fill fill, bool texts = true) {
    ViewResult<Row> result;
    result.rows.reserve(at(shownRowCount(store)));
    auto head = [](int gi, const TobData& g, int r, bool withTexts) {
        Row row;
        row.group = gi;
        row.row = r;
        if (withTexts) {
            row.title = g.Title;
            row.duty = g.TobanNames[at(r)];
        }
        return row;
    };
    result.error = walkShownRows(
        store, date,
        [&](int gi, const TobData& g, int r, const Rotation& rot) {
            Row row = head(gi, g, r, texts);
            fill(row, g, r, rot);
            result.rows.push_back(std::move(row));
        },
        [&](int gi, const TobData& g, int r) { result.stopped = head(gi, g, r, true); });
    return result;
}

}  // namespace

int shownRowCount(const Store& store) {
    int n = 0;
    for (int g = 0; g < store.TobCount; ++g) n += shownRows(store.TobTable[at(g)]);
    return n;
}

namespace {

// The places of the row's team whose member is away on the day, with who takes each.
void placeSubstitutes(DutyViewRow& row, const Store& store, const SubIndex& subs, Date date) {
    row.substitutes.clear();
    forEachServedPlace(store, subs, row.group, row.team, date, [&](int position, const ServedPlace& p) {
        if (p.entry >= 0) row.substitutes.push_back({position, p.listed, p.serving});
    });
}

}  // namespace

ViewResult<DutyViewRow> dutyViewRows(const Store& store, Date date, MemberNames names) {
    // The substitutes are placed with the names: now, or for the rows in view by withStoreTexts.
    const SubIndex subs = names == MemberNames::Now ? SubIndex(store, date, date) : SubIndex::none(store);
    return buildRows<DutyViewRow>(store, date, [&](DutyViewRow& row, const TobData& g, int r, const Rotation& rot) {
        if (rot.beforeStart) {
            row.beforeStart = true;
        } else if (rot.outsideCalendar) {
            row.outsideCalendar = true;
            row.teamName = text::outsideCalendarTeam();
        } else {
            const int t = HanIndex(g, r, rot.offset);
            row.team = t;
            if (names == MemberNames::Later) {
                forEachMemberNumber(g, t, [](int64_t) {});  // a list that is not numbers fails now, not later
                return;
            }
            placeSubstitutes(row, store, subs, date);
            row.teamName = g.HanNames[at(t)];
            const std::string& list = g.HanMembers[at(t)];
            row.memberNames.reserve(static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1);
            forEachMemberNumber(g, t, [&](int64_t n) { appendMemberName(row.memberNames.emplace_back(), store, n); });
            for (const DutyViewRow::Place& p : row.substitutes)
                row.memberNames[static_cast<size_t>(p.position)] = coverNameText(store, p.cover, p.absent);
        }
    }, names == MemberNames::Now);
}

DutyViewRow withStoreTexts(const Store& store, const DutyViewRow& row, const SubIndex& subs, Date date) {
    DutyViewRow out = row;
    if (row.group >= store.TobCount) return out;
    const TobData& g = store.TobTable[at(row.group)];
    if (row.row < g.RowCount) {
        out.title = g.Title;
        out.duty = g.TobanNames[at(row.row)];
    }
    if (row.team >= 0 && row.team < g.RowCount) {
        out.teamName = g.HanNames[at(row.team)];
        try {
            placeSubstitutes(out, store, subs, date);
        } catch (const UserError&) {
            out.substitutes.clear();  // the store changed under the rows; the names say so
        }
        out.memberNames = dutyMemberNames(store, out);
    }
    return out;
}

ViewResult<PersonViewRow> personViewRows(const Store& store, Date date, int memberIndex) {
    const SubIndex subs(store, date, date);
    return buildRows<PersonViewRow>(store, date, [&](PersonViewRow& row, const TobData& g, int r, const Rotation& rot) {
        if (rot.beforeStart) {
            row.mark = PersonMark::NotStarted;
        } else if (rot.outsideCalendar) {
            row.outsideCalendar = true;
        } else if (memberIndex >= 0 && subs.names(row.group, static_cast<int64_t>(memberIndex) + 1)) {
            // Only where an entry names the member, as away or covering, do the marks differ
            // from the plain one.
            const int64_t me = static_cast<int64_t>(memberIndex) + 1;
            const TeamDay day = teamDay(store, subs, row.group, HanIndex(g, r, rot.offset), date);
            switch (day.part(me)) {
                case TeamDay::Part::Own: row.mark = PersonMark::OnDuty; break;
                case TeamDay::Part::Covering:
                    row.mark = PersonMark::Covering;
                    row.other = day.coveredBy(me).front();
                    break;
                case TeamDay::Part::Away:
                    row.mark = PersonMark::Away;
                    row.other = day.coverOf(me);
                    break;
                case TeamDay::Part::None: break;
            }
        } else {
            // Every number is read, so a broken list fails whether or not the member is found.
            forEachMemberNumber(g, HanIndex(g, r, rot.offset), [&](int64_t n) {
                if (memberIndex >= 0 && n == static_cast<int64_t>(memberIndex) + 1) row.mark = PersonMark::OnDuty;
            });
        }
    });
}

std::vector<std::string> dutyMemberNames(const Store& store, const DutyViewRow& row) {
    std::vector<std::string> names;
    if (row.team < 0 || row.group >= store.TobCount) return names;
    const TobData& g = store.TobTable[at(row.group)];
    if (row.team >= g.RowCount) return names;
    try {
        forEachMemberNumber(g, row.team, [&](int64_t n) { appendMemberName(names.emplace_back(), store, n); });
    } catch (const UserError&) {
        names.clear();
    }
    for (const DutyViewRow::Place& p : row.substitutes)
        if (static_cast<size_t>(p.position) < names.size())
            names[static_cast<size_t>(p.position)] = coverNameText(store, p.cover, p.absent);
    return names;
}

const std::string& dutyTeamText(const DutyViewRow& row) {
    return row.beforeStart ? text::beforeStartTeam() : row.teamName;
}

std::string personMarkDetail(const Store& store, const PersonViewRow& row) {
    if (row.outsideCalendar || (row.mark != PersonMark::Covering && row.mark != PersonMark::Away)) return {};
    std::string out;
    appendMemberName(out, store, row.other);
    return out + sj(row.mark == PersonMark::Covering ? " の代理で当番" : " が代理で当番");
}

const std::string& personMarkText(const PersonViewRow& row) {
    static const std::string none;
    if (row.outsideCalendar) return text::markOutsideCalendar();
    switch (row.mark) {
        case PersonMark::OnDuty: return text::markOnDuty();
        case PersonMark::NotStarted: return text::markNotStarted();
        case PersonMark::Covering: return text::markCovering();
        case PersonMark::Away: return text::markAway();
        case PersonMark::None: break;
    }
    return none;
}

namespace {

// The on-duty lines as stored: every field appended as it is.
class StoredOnDutyText {
public:
    explicit StoredOnDutyText(const Store& store) : store_(store) { out_.reserve(kOutputPiece + 4096); }
    size_t size() const { return out_.size(); }
    void rollback(size_t size) { out_.resize(size); }
    void flush(const std::function<void(std::string_view)>& sink) {
        sink(out_);
        out_.clear();
    }
    void title(int, const TobData& g) { out_ += g.Title; }
    void tab() { out_ += '\t'; }
    void field(std::string_view sj) { out_ += sj; }
    void tabMember(int64_t n) {
        out_ += '\t';
        appendMemberName(out_, store_, n);
    }
    void plainMembers(std::string_view list) {
        forEachPlainListNumber(list, [&](int64_t n) { tabMember(n); });
    }
    void lineEnd() { out_ += '\n'; }

private:
    const Store& store_;
    std::string out_;
};

// The on-duty lines in UTF-8, as toUtf8Stream(stored text, crToLf) gives them. The text is made of
// few distinct pieces (a thousand names, a title per group) repeated a hundred thousand times, so
// each is converted once and copied after. Converting field by field gives the same bytes as
// converting the line: every field is followed by a tab or an LF, which no Shift_JIS pair takes
// as its second byte (a lead byte at a field's end is U+FFFD either way), and the one place where
// fields meet inside a character's reading, a CR ending the line's last field before its LF, is
// kept apart (CR LF is one LF). Checked against the converted text by
// DutyView.OnDutyInUtf8IsTheStoredTextConverted and FastPathEquivalence.
class Utf8OnDutyText {
public:
    explicit Utf8OnDutyText(const Store& store) : store_(store), titles_(at(store.TobCount)) {
        // Each name as "\t" and its UTF-8, end to end, with room after the last for a whole copy
        // of kCopy bytes: a name is copied by one fixed-size move.
        const auto count = static_cast<size_t>(std::max(store.MemCount, 0));
        names_.reserve(count);
        std::string sjName;
        for (size_t m = 0; m < count; ++m) {
            sjName.clear();
            appendMemberName(sjName, store, static_cast<int64_t>(m) + 1);
            const size_t off = arena_.size();
            arena_ += '\t';
            convertInto(arena_, sjName);
            names_.push_back({off, arena_.size() - off, !sjName.empty() && sjName.back() == '\r'});
        }
        arena_.append(kCopy, '\0');
        nameCount_ = static_cast<int64_t>(names_.size());
        for (const Name& name : names_) widest_ = std::max(widest_, std::max(name.size, kCopy));
        grow(kOutputPiece + 4096);
    }

    size_t size() const { return size_; }
    void rollback(size_t size) { size_ = size; }
    void flush(const std::function<void(std::string_view)>& sink) {
        sink(std::string_view(buf_.get(), size_));
        size_ = 0;
    }
    void title(int gi, const TobData& g) {
        Title& t = titles_[at(gi)];
        if (!t.made) {
            convertInto(t.utf8, g.Title);
            t.endsInCr = !g.Title.empty() && g.Title.back() == '\r';
            t.made = true;
        }
        if (t.utf8.empty()) return;
        std::memcpy(room(t.utf8.size()), t.utf8.data(), t.utf8.size());
        size_ += t.utf8.size();
        endsInCr_ = t.endsInCr;
    }
    void tab() {
        *room(1) = '\t';
        ++size_;
        endsInCr_ = false;
    }
    void field(std::string_view sj) {
        if (sj.empty()) return;
        size_t written = 0;
        // The whole field at once: utf8Into reads its last byte alone when it ends the text.
        detail::utf8Into(sj, sj.size(), room(detail::utf8Room(sj.size())), true, written);
        size_ += written;
        endsInCr_ = sj.back() == '\r';
    }
    // Inline in the walk of each list: a call per member was a third of the printing.
    [[gnu::always_inline]] void tabMember(int64_t n) {
        if (n < 1 || n > nameCount_) [[unlikely]] {
            unnamedMember(n);
            return;
        }
        const Name& name = names_[static_cast<size_t>(n - 1)];
        char* w = room(std::max(name.size, kCopy));
        const char* from = arena_.data() + name.off;
        if (name.size <= kCopy) std::memcpy(w, from, kCopy);  // the bytes past the name are overwritten next
        else std::memcpy(w, from, name.size);
        size_ += name.size;
        endsInCr_ = name.endsInCr;
    }
    void lineEnd() {
        // The LF of a stored CR LF is the CR's own: it was converted to one already.
        if (!endsInCr_) {
            *room(1) = '\n';
            ++size_;
        }
        endsInCr_ = false;
    }

    // The members of a list of digits and commas that no entry touches, each by tabMember's copy,
    // into room made for the whole list at once (an item takes two bytes of it at least): the
    // writes go through a local pointer, which no store to the text can change, where tabMember
    // reads the text's fields back after every copy. Pinned by the on-duty tests that compare the
    // lines with the stored text converted (names of every length, members without a name).
    void plainMembers(std::string_view list) {
        const size_t roomFor = (list.size() / 2 + 1) * widest_;
        char* w = room(roomFor);
        const Name* const names = names_.data();
        const char* const arena = arena_.data();
        const int64_t count = nameCount_;
        bool endsInCr = endsInCr_;
        forEachPlainListNumber(list, [&](int64_t n) {
            if (n < 1 || n > count) [[unlikely]] {
                size_ = static_cast<size_t>(w - buf_.get());
                unnamedMember(n);
                w = room(roomFor);  // the name took room of its own, perhaps from this list's
                endsInCr = endsInCr_;
                return;
            }
            const Name& name = names[n - 1];
            if (name.size <= kCopy) std::memcpy(w, arena + name.off, kCopy);
            else std::memcpy(w, arena + name.off, name.size);
            w += name.size;
            endsInCr = name.endsInCr;
        });
        size_ = static_cast<size_t>(w - buf_.get());
        endsInCr_ = endsInCr;
    }

private:
    [[gnu::noinline]] void unnamedMember(int64_t n) {
        std::string sjName;
        appendMemberName(sjName, store_, n);
        tab();
        field(sjName);
    }
    static constexpr size_t kCopy = 32;
    struct Name {
        size_t off = 0, size = 0;
        bool endsInCr = false;
    };
    struct Title {
        bool made = false;
        bool endsInCr = false;
        std::string utf8;
    };
    static void convertInto(std::string& out, std::string_view sj) {
        const size_t start = out.size();
        out.resize(start + detail::utf8Room(sj.size()));
        size_t written = 0;
        detail::utf8Into(sj, sj.size(), out.data() + start, true, written);
        out.resize(start + written);
    }
    // Room for n more bytes at the end of the text.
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

    const Store& store_;
    std::vector<Name> names_;
    int64_t nameCount_ = 0;
    size_t widest_ = kCopy;  // the most bytes a name's copy writes
    std::string arena_;
    std::vector<Title> titles_;
    std::unique_ptr<char[]> buf_;
    size_t size_ = 0, capacity_ = 0;
    bool endsInCr_ = false;
};

// What the on-duty lines need before the first of them goes out, all or nothing: the rotation of
// each group on the day, and whether each list the rows name can be read. Found by the lines' own
// walk without the text; the lines then take the rotations from here, and read a list found to
// be digits and commas without testing it again.
struct OnDutyCheck {
    std::vector<Rotation> rotations;  // by group index
    std::vector<uint8_t> plain;       // by group index * kRowSlots + team row
    std::optional<std::string> error;

    bool plainList(int g, int team) const { return plain[at(g) * kRowSlots + at(team)] != 0; }
};

OnDutyCheck checkOnDuty(const Store& store, Date date) {
    OnDutyCheck check;
    check.rotations.resize(at(std::max(store.TobCount, 0)));
    check.plain.assign(check.rotations.size() * kRowSlots, 0);
    check.error = walkShownRows(store, date, [&](int gi, const TobData& g, int r, const Rotation& rot) {
        check.rotations[at(gi)] = rot;
        if (rot.beforeStart || rot.outsideCalendar) return;
        const int t = HanIndex(g, r, rot.offset);
        if (isPlainCommaList(g.HanMembers[at(t)])) check.plain[at(gi) * kRowSlots + at(t)] = 1;
        else forEachMemberNumber(g, t, [](int64_t) {});  // reads it as the lines will, and fails as they would
    });
    return check;
}

// check: what checkOnDuty found for the day, without an error; or none, and the walk finds the
// rotations itself and stops at the first row that fails.
template <class Text>
std::optional<std::string> writeOnDutyLines(const Store& store, Date date, Text& text,
                                            const std::function<void(std::string_view)>& sink,
                                            const OnDutyCheck* check = nullptr) {
    // The lines go out in pieces of whole lines, so the text never exists whole: at full
    // capacity it is over a megabyte, and a buffer that size costs more in fresh pages than the
    // walk itself.
    const SubIndex subs(store, date, date);
    auto line = [&](int gi, const TobData& g, int r, const Rotation& rot) {
        // The row's line is appended whole or not at all, as a row is filled or not.
        const size_t lineStart = text.size();
        try {
            text.title(gi, g);
            text.tab();
            text.field(g.TobanNames[at(r)]);
            text.tab();
            if (rot.beforeStart) {
                text.field(text::beforeStartTeam());
            } else if (rot.outsideCalendar) {
                text.field(text::outsideCalendarTeam());
            } else {
                const int t = HanIndex(g, r, rot.offset);
                text.field(g.HanNames[at(t)]);
                // A list read already and named by no entry of the day: the text copies its names
                // in one go (the same names forEachServedPlace would hand over one by one).
                const std::string& list = g.HanMembers[at(t)];
                if (check && check->plainList(gi, t) && !subs.listMayName(gi, list)) text.plainMembers(list);
                else forEachServedPlace(
                    store, subs, gi, t, date, PlaceLookup::IfListMayName,
                    [&](int, const ServedPlace& p) {
                        if (p.entry < 0) {
                            text.tabMember(p.listed);
                        } else {
                            text.tab();
                            text.field(coverNameText(store, p.serving, p.listed));
                        }
                    },
                    check && check->plainList(gi, t) ? ListShape::Plain : ListShape::Unread);
            }
            text.lineEnd();
        } catch (const UserError&) {
            text.rollback(lineStart);
            throw;
        }
        if (text.size() >= kOutputPiece) text.flush(sink);
    };
    auto error = check ? walkShownRows(store, date, line, [](int, const TobData&, int) {}, &check->rotations)
                       : walkShownRows(store, date, line);
    if (text.size()) text.flush(sink);
    return error;
}

}  // namespace

std::optional<std::string> writeOnDutyText(const Store& store, Date date,
                                           const std::function<void(std::string_view)>& sink) {
    StoredOnDutyText text(store);
    return writeOnDutyLines(store, date, text, sink);
}

std::optional<std::string> writeOnDutyUtf8(const Store& store, Date date,
                                           const std::function<void(std::string_view)>& sink) {
    Utf8OnDutyText text(store);
    return writeOnDutyLines(store, date, text, sink);
}

std::optional<std::string> onDutyTextError(const Store& store, Date date) { return checkOnDuty(store, date).error; }

std::optional<std::string> writeWholeOnDuty(const Store& store, Date date, TextEncoding encoding,
                                            const std::function<void(std::string_view)>& sink) {
    const OnDutyCheck check = checkOnDuty(store, date);
    if (check.error) return check.error;
    if (encoding == TextEncoding::Utf8) {
        Utf8OnDutyText text(store);
        return writeOnDutyLines(store, date, text, sink, &check);
    }
    StoredOnDutyText text(store);
    return writeOnDutyLines(store, date, text, sink, &check);
}

}  // namespace rotamint
