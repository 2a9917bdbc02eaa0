#pragma once
// The substitutes as the list of them shows them (SubstituteListDialog): one row per line of the
// list (a swap's two entries on one line), six columns (days, group, duties, A, B, note). Like
// StoreListModel it keeps what it has announced and sync() announces exactly the rows that
// differ from the store, so the list keeps its selection and scroll position through an edit, an
// undo or a load, and only the rows that changed are read again by the view. The texts are kept
// as the store's Shift_JIS bytes and converted when a view asks for them: a view asks for the
// rows it shows, not for ten thousand.
//
//   SubstituteTableModel subs([&store] { return substituteRows(store); });
//   view->setModel(&subs);
//   ... an edit, an undo, a load ...
//   subs.sync();
//
// Pitfall: the duties column depends on the groups and the calendar, not only on the entries:
// sync after an edit of those too (the window syncs after every recorded edit and step).
#include <QAbstractTableModel>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "files/Store.h"

namespace rotamint {

struct SubRowTexts {
    int entry = 0;     // the line's first entry
    int partner = -1;  // a swap's other entry, else -1
    std::string days, partnerDays, group, duties, absent, cover, note;  // Shift_JIS
    bool operator==(const SubRowTexts&) const = default;
};

// The lines of the list as the store gives them now.
std::vector<SubRowTexts> substituteRows(const Store& store);

class SubstituteTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Days, Group, Duties, Absent, Cover, Note, ColumnCount };
    enum Role { EntryRole = Qt::UserRole, PartnerRole };
    using Read = std::function<std::vector<SubRowTexts>()>;
    explicit SubstituteTableModel(Read read, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void sync();
    int entryAt(int row) const;  // -1 outside the rows
    int rowOf(int entry) const;  // the line that holds the entry (first or partner), or -1
    QString text(int row, int column) const;

private:
    Read read_;
    std::vector<SubRowTexts> rows_;
};

}  // namespace rotamint
