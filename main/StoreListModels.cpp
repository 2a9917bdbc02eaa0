#include "StoreListModels.h"

#include <algorithm>
#include <utility>

#include "UiText.h"

namespace rotamint {

StoreListModel::StoreListModel(Read read, QObject* parent) : QAbstractListModel(parent), read_(std::move(read)) {}

int StoreListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant StoreListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return shown_[static_cast<size_t>(index.row())];
}

// The rows that differ lie between the longest common head and the longest common tail: one
// insert, one remove or one run of changed rows for every editor operation (a move is two
// changed rows, a delete one removed row), a remove and an insert at most for anything else.
void StoreListModel::sync() {
    std::vector<std::string> now = read_();
    const size_t before = bytes_.size();
    const size_t after = now.size();
    size_t head = 0;
    while (head < before && head < after && bytes_[head] == now[head]) ++head;
    size_t tail = 0;
    while (tail < before - head && tail < after - head && bytes_[before - 1 - tail] == now[after - 1 - tail]) ++tail;
    const size_t oldEnd = before - tail;  // [head, oldEnd) of the old rows goes
    const size_t newEnd = after - tail;   // [head, newEnd) of the new rows comes
    auto converted = [&](size_t from, size_t to) {
        std::vector<QString> texts;
        texts.reserve(to - from);
        for (size_t i = from; i < to; ++i) texts.push_back(ui::fromSj(now[i]));
        return texts;
    };
    const auto first = static_cast<int>(head);
    if (oldEnd - head == newEnd - head) {
        if (head == oldEnd) return;
        std::vector<QString> texts = converted(head, newEnd);
        std::move(texts.begin(), texts.end(), shown_.begin() + static_cast<std::ptrdiff_t>(head));
        bytes_ = std::move(now);
        emit dataChanged(index(first), index(static_cast<int>(oldEnd) - 1), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    if (oldEnd > head) {
        beginRemoveRows({}, first, static_cast<int>(oldEnd) - 1);
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(head), shown_.begin() + static_cast<std::ptrdiff_t>(oldEnd));
        bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(head), bytes_.begin() + static_cast<std::ptrdiff_t>(oldEnd));
        endRemoveRows();
    }
    if (newEnd > head) {
        std::vector<QString> texts = converted(head, newEnd);
        beginInsertRows({}, first, static_cast<int>(newEnd) - 1);
        shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(head), std::make_move_iterator(texts.begin()),
                      std::make_move_iterator(texts.end()));
        endInsertRows();
    }
    bytes_ = std::move(now);
}

QStringList StoreListModel::texts() const { return {shown_.begin(), shown_.end()}; }

std::vector<std::string> memberNames(const Store& store) {
    const auto n = static_cast<size_t>(std::max(0, store.MemCount));
    return {store.MemTable.begin(), store.MemTable.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<std::string> groupTitles(const Store& store) {
    std::vector<std::string> titles;
    titles.reserve(static_cast<size_t>(std::max(0, store.TobCount)));
    for (int g = 0; g < store.TobCount; ++g) titles.push_back(store.TobTable[static_cast<size_t>(g)].Title);
    return titles;
}

}  // namespace rotamint
