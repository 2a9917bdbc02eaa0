#include "SubstituteTableModel.h"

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
        const auto entry = static_cast<size_t>(line.texts.entry);
        line.duties = entry < store_.Subs.entries.size() ? lookups_->text(store_.Subs.entries[entry]) : std::string();
    }
    return *line.duties;
}

int SubstituteTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SubstituteTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString SubstituteTableModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const SubRowTexts& r = rows_[static_cast<size_t>(row)].texts;
    switch (column) {
        case Days:
            // A swap is one line with both of its days: A away on the first, B on the second.
            if (r.partner < 0) return ui::fromSj(r.days);
            return ui::fromSj(r.days) + QStringLiteral("・") + ui::fromSj(r.partnerDays) + QStringLiteral("（交代）");
        case Group: return ui::fromSj(r.group);
        case Duties: return ui::fromSj(duties(static_cast<size_t>(row)));
        case Absent: return ui::fromSj(r.absent);
        case Cover: return ui::fromSj(r.cover);
        case Note: return ui::fromSj(r.note);
        default: return {};
    }
}

QVariant SubstituteTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SubRowTexts& r = rows_[static_cast<size_t>(index.row())].texts;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return text(index.row(), index.column());
        case EntryRole: return r.entry;
        case PartnerRole: return r.partner;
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

// What a view shows of a line; the entry numbers behind it shift on every insert or delete before
// it and are no change of the line.
bool sameLine(const SubRowTexts& a, const SubRowTexts& b) {
    return (a.partner < 0) == (b.partner < 0) && a.days == b.days && a.partnerDays == b.partnerDays && a.group == b.group &&
           a.absent == b.absent && a.cover == b.cover && a.note == b.note;
}

}  // namespace

// As StoreListModel::sync: the lines that differ lie between the longest common head and tail.
void SubstituteTableModel::sync() {
    lookups_.reset();  // the store changed under the calendar's index and the groups' lookups
    std::vector<std::string> names = memberNames(store_);
    if (store_.Subs.entries == entries_ && names == names_) {
        syncDuties();
        return;
    }
    entries_ = store_.Subs.entries;
    names_ = std::move(names);
    std::vector<SubRowTexts> now = substituteRows(store_);
    const size_t before = rows_.size();
    const size_t after = now.size();
    size_t head = 0;
    while (head < before && head < after && sameLine(rows_[head].texts, now[head])) ++head;
    size_t tail = 0;
    while (tail < before - head && tail < after - head && sameLine(rows_[before - 1 - tail].texts, now[after - 1 - tail])) ++tail;
    const size_t oldEnd = before - tail;
    const size_t newEnd = after - tail;
    const auto first = static_cast<int>(head);
    auto fresh = [&](size_t from, size_t to) {
        std::vector<Line> lines;
        lines.reserve(to - from);
        for (size_t i = from; i < to; ++i) lines.push_back({std::move(now[i]), std::nullopt});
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
    // The lines kept: their entry numbers (for whoever asks for them: the dialog's buttons) and
    // their duties, which an edit of the groups, the members or the calendar may change.
    int low = -1, high = -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (r >= head && r < newEnd) continue;
        SubRowTexts& kept = rows_[r].texts;
        if (kept.entry == now[r].entry && kept.partner == now[r].partner) continue;
        kept.entry = now[r].entry;
        kept.partner = now[r].partner;
        if (low < 0) low = static_cast<int>(r);
        high = static_cast<int>(r);
    }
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
    return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].texts.entry : -1;
}

int SubstituteTableModel::rowOf(int entry) const {
    for (size_t r = 0; entry >= 0 && r < rows_.size(); ++r)
        if (rows_[r].texts.entry == entry || rows_[r].texts.partner == entry) return static_cast<int>(r);
    return -1;
}

}  // namespace rotamint
