#include "SubstituteTableModel.h"

#include <algorithm>
#include <utility>

#include "StoreListModels.h"
#include "UiText.h"
#include "rotation/TeamMembers.h"
#include "substitutes/SubstituteEditing.h"

namespace rotamint {

std::vector<SubRowTexts> substituteRows(const Store& store) {
    std::vector<SubRowTexts> out;
    const std::vector<SubListRow> rows = substituteListRows(store.Subs);
    out.reserve(rows.size());
    const auto& all = store.Subs.entries;
    for (const SubListRow& row : rows) {
        const Substitute& e = all[static_cast<size_t>(row.entry)];
        out.push_back({row.entry, row.partner, substituteDaysText(e),
                       row.partner >= 0 ? substituteDaysText(all[static_cast<size_t>(row.partner)]) : std::string(), e.group,
                       memberNameText(store, e.absent), memberNameText(store, e.cover), e.note});
    }
    return out;
}

SubstituteTableModel::SubstituteTableModel(const Store& store, QObject* parent) : QAbstractTableModel(parent), store_(store) {}

SubstituteTableModel::~SubstituteTableModel() = default;

const std::string& SubstituteTableModel::duties(size_t row) const {
    Line& line = rows_[row];
    if (!line.duties) {
        if (!lookups_) lookups_ = std::make_unique<SubstituteDuties>(store_);
        const auto entry = static_cast<size_t>(line.entry);
        line.duties = entry < store_.Subs.entries.size() ? lookups_->text(store_.Subs.entries[entry]) : std::string();
    }
    return *line.duties;
}

std::string SubstituteTableModel::nameText(int64_t member) const {
    if (member >= 1 && static_cast<uint64_t>(member) <= names_.size()) return names_[static_cast<size_t>(member - 1)];
    return unknownMemberText(member);  // a number that names no one
}

int SubstituteTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SubstituteTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString SubstituteTableModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const Line& line = rows_[static_cast<size_t>(row)];
    if (static_cast<size_t>(line.entry) >= entries_.size() || (line.partner >= 0 && static_cast<size_t>(line.partner) >= entries_.size()))
        return {};  // a line on its way out while a view is told
    const Substitute& e = entries_[static_cast<size_t>(line.entry)];
    switch (column) {
        case Days:
            // A swap is one line with both of its days: A away on the first, B on the second.
            if (line.partner < 0) return ui::fromSj(substituteDaysText(e));
            return ui::fromSj(substituteDaysText(e)) + QStringLiteral("・") +
                   ui::fromSj(substituteDaysText(entries_[static_cast<size_t>(line.partner)])) + QStringLiteral("（交代）");
        case Group: return ui::fromSj(e.group);
        case Duties: return ui::fromSj(duties(static_cast<size_t>(row)));
        case Absent: return ui::fromSj(nameText(e.absent));
        case Cover: return ui::fromSj(nameText(e.cover));
        case Note: return ui::fromSj(e.note);
        default: return {};
    }
}

QVariant SubstituteTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Line& line = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return text(index.row(), index.column());
        case EntryRole: return line.entry;
        case PartnerRole: return line.partner;
        default: return {};
    }
}

QVariant SubstituteTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t* const names[ColumnCount] = {u"日付", u"グループ", u"当番", u"本人", u"代理", u"メモ"};
    if (section < 0 || section >= ColumnCount) return {};
    return QString::fromUtf16(names[section]);
}

namespace {

bool inRange(const std::vector<std::string>& names, int64_t n) { return n >= 1 && static_cast<uint64_t>(n) <= names.size(); }

// Whether member a among the names before shows as member b among the names now.
bool sameName(const std::vector<std::string>& before, int64_t a, const std::vector<std::string>& now, int64_t b) {
    const bool knownA = inRange(before, a), knownB = inRange(now, b);
    if (knownA && knownB) return before[static_cast<size_t>(a - 1)] == now[static_cast<size_t>(b - 1)];
    if (!knownA && !knownB) return a == b;  // the placeholder shows the number
    return false;  // a name against a placeholder: at worst a line read again that shows the same
}

// What a view shows of an entry, compared field by field: equal fields give equal texts, and two
// fields that differ are taken for a changed line even where their texts might agree.
bool sameEntry(const Substitute& a, const std::vector<std::string>& namesBefore, const Substitute& b,
               const std::vector<std::string>& namesNow) {
    return a.from == b.from && a.to == b.to && a.group == b.group && a.note == b.note &&
           sameName(namesBefore, a.absent, namesNow, b.absent) && sameName(namesBefore, a.cover, namesNow, b.cover);
}

}  // namespace

// As StoreListModel::sync: the lines that differ lie between the longest common head and tail.
void SubstituteTableModel::sync() {
    lookups_.reset();  // the store changed under the calendar's index and the groups' lookups
    std::vector<std::string> names = memberNames(store_);
    const std::vector<Substitute>& all = store_.Subs.entries;
    if (all == entries_ && names == names_) {
        syncDuties();
        return;
    }
    const std::vector<SubListRow> now = substituteListRows(store_.Subs);
    // The lines' entries before are the copies in entries_; now, the store's.
    auto sameLine = [&](const Line& a, const SubListRow& b) {
        if ((a.partner < 0) != (b.partner < 0)) return false;
        if (!sameEntry(entries_[static_cast<size_t>(a.entry)], names_, all[static_cast<size_t>(b.entry)], names)) return false;
        return a.partner < 0 ||
               sameEntry(entries_[static_cast<size_t>(a.partner)], names_, all[static_cast<size_t>(b.partner)], names);
    };
    const size_t before = rows_.size();
    const size_t after = now.size();
    size_t head = 0;
    while (head < before && head < after && sameLine(rows_[head], now[head])) ++head;
    size_t tail = 0;
    while (tail < before - head && tail < after - head && sameLine(rows_[before - 1 - tail], now[after - 1 - tail])) ++tail;
    // The lines kept take their entries' numbers now before anything is announced: from here on
    // every line reads the entries and names as they are now, also while a view is told.
    int low = -1, high = -1;  // the kept lines renumbered, where they stand now
    auto renumber = [&](Line& kept, const SubListRow& to, size_t row) {
        if (kept.entry == to.entry && kept.partner == to.partner) return;
        kept.entry = to.entry;
        kept.partner = to.partner;
        if (low < 0 || static_cast<int>(row) < low) low = static_cast<int>(row);
        high = std::max(high, static_cast<int>(row));
    };
    for (size_t r = 0; r < head; ++r) renumber(rows_[r], now[r], r);
    for (size_t t = 0; t < tail; ++t) renumber(rows_[before - 1 - t], now[after - 1 - t], after - 1 - t);
    entries_ = all;
    names_ = std::move(names);
    const size_t oldEnd = before - tail;
    const size_t newEnd = after - tail;
    const auto first = static_cast<int>(head);
    auto fresh = [&](size_t from, size_t to) {
        std::vector<Line> lines;
        lines.reserve(to - from);
        for (size_t i = from; i < to; ++i) lines.push_back({now[i].entry, now[i].partner, std::nullopt});
        return lines;
    };
    if (oldEnd == newEnd) {
        if (head < oldEnd) {
            std::vector<Line> lines = fresh(head, newEnd);
            std::move(lines.begin(), lines.end(), rows_.begin() + first);
            emit dataChanged(index(first, 0), index(static_cast<int>(oldEnd) - 1, ColumnCount - 1));
        }
    } else {
        if (oldEnd > head) {
            beginRemoveRows({}, first, static_cast<int>(oldEnd) - 1);
            rows_.erase(rows_.begin() + first, rows_.begin() + static_cast<std::ptrdiff_t>(oldEnd));
            endRemoveRows();
        }
        if (newEnd > head) {
            std::vector<Line> lines = fresh(head, newEnd);
            beginInsertRows({}, first, static_cast<int>(newEnd) - 1);
            rows_.insert(rows_.begin() + first, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
            endInsertRows();
        }
    }
    // The kept lines' entry numbers are for whoever asks for them (the dialog's buttons); their
    // duties an edit of the groups, the members or the calendar may change.
    if (low >= 0) emit dataChanged(index(low, 0), index(high, ColumnCount - 1), {EntryRole, PartnerRole});
    syncDuties();
}

void SubstituteTableModel::syncDuties() {
    size_t worked = 0;
    for (const Line& line : rows_) worked += line.duties ? 1 : 0;
    if (worked > kKeptDuties) {
        for (Line& line : rows_) line.duties.reset();
        if (!rows_.empty()) emit dataChanged(index(0, Duties), index(static_cast<int>(rows_.size()) - 1, Duties), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    int low = -1, high = -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
        Line& line = rows_[r];
        if (!line.duties) continue;
        std::string was = std::move(*line.duties);
        line.duties.reset();
        if (duties(r) == was) continue;
        if (low < 0) low = static_cast<int>(r);
        high = static_cast<int>(r);
    }
    if (low >= 0) emit dataChanged(index(low, Duties), index(high, Duties), {Qt::DisplayRole, Qt::EditRole});
}

int SubstituteTableModel::entryAt(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].entry : -1;
}

int SubstituteTableModel::rowOf(int entry) const {
    for (size_t r = 0; entry >= 0 && r < rows_.size(); ++r)
        if (rows_[r].entry == entry || rows_[r].partner == entry) return static_cast<int>(r);
    return -1;
}

}  // namespace rotamint
