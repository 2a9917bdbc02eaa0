#pragma once
// The store's names as the window's lists show them: one list model per table (the members'
// names, the groups' titles), shared by every list that shows the table. A model keeps what it
// has announced; sync() compares that with the store and announces exactly the rows that
// changed (inserted, removed or changed in place), so every view keeps its current line, its
// selection and its scroll position through an edit, an undo or a load, and only the changed
// names are converted again.
//
//   StoreListModel members([&store] { return memberNames(store); });
//   list->setModel(&members);
//   ... an edit, an undo, a load ...
//   members.sync();  // rowsInserted / rowsRemoved / dataChanged for what differs, else nothing
//
// Pitfall: a model shows what it was last synced to. The places that change the store (a
// recorded edit, an undo or a redo, a load, a save, a revert) sync it; code that changes a table
// past them must sync too, or its lists show the old names.
#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace rotamint {

class StoreListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The rows as the store holds them now, as Shift_JIS bytes.
    using Read = std::function<std::vector<std::string>()>;
    explicit StoreListModel(Read read, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void sync();
    // The rows as shown, for tests and for callers that need the texts.
    QStringList texts() const;

private:
    Read read_;
    std::vector<std::string> bytes_;
    std::vector<QString> shown_;
};

// The readers of the two tables.
std::vector<std::string> memberNames(const Store& store);
std::vector<std::string> groupTitles(const Store& store);

}  // namespace rotamint
