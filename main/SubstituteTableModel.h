#pragma once
// The substitutes as the list of them shows them (SubstituteListDialog): one row per line of the
// list (a swap's two entries on one line), six columns (days, group, duties, A, B, note). Like
// StoreListModel it keeps what it has announced and sync() announces exactly the rows that
// differ from the store, so the list keeps its selection and scroll position through an edit, an
// undo or a load, and only the rows that changed are read again by the view. A line holds only
// its entries' numbers: its texts are made from the entries and names as last synced when a view
// asks for them, and a view asks for the rows it shows, not for ten thousand. A sync compares the
// entries' fields, not their texts.
//
//   SubstituteTableModel subs(store);
//   view->setModel(&subs);
//   ... an edit, an undo, a load ...
//   subs.sync();
//
// The duties column is the dear one (it reads the rotation for each entry): it is worked out for
// the lines a view asks for only, and sync() works out again just those and announces the ones
// that differ.
//
// Pitfall: the duties column depends on the groups and the calendar, not only on the entries:
// sync after an edit of those too (the window syncs after every recorded edit and step).
#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace rotamint {

class SubstituteDuties;

struct SubRowTexts {
    int entry = 0;     // the line's first entry
    int partner = -1;  // a swap's other entry, else -1
    std::string days, partnerDays, group, absent, cover, note;  // Shift_JIS
    bool operator==(const SubRowTexts&) const = default;
};

// The lines of the list as the store gives them now, but their duties: the plain form of what the
// model shows, made all at once.
std::vector<SubRowTexts> substituteRows(const Store& store);

class SubstituteTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Days, Group, Duties, Absent, Cover, Note, ColumnCount };
    enum Role { EntryRole = Qt::UserRole, PartnerRole };
    explicit SubstituteTableModel(const Store& store, QObject* parent = nullptr);
    ~SubstituteTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void sync();
    // The lines' duties worked out again (after an edit of the groups, the members or the
    // calendar), the ones that differ announced; sync() runs it.
    void syncDuties();
    int entryAt(int row) const;  // -1 outside the rows
    int rowOf(int entry) const;  // the line that holds the entry (first or partner), or -1
    QString text(int row, int column) const;

    // Past this many lines worked out, a sync forgets them all and announces the column changed:
    // a view asks again for the lines it shows, a sync stays short after a long scroll.
    static constexpr size_t kKeptDuties = 400;

private:
    struct Line {
        int entry = 0;     // into entries_
        int partner = -1;  // a swap's other entry, else -1
        std::optional<std::string> duties;  // worked out when asked for
    };
    const std::string& duties(size_t row) const;
    std::string nameText(int64_t member) const;  // as memberNameText on the names last synced

    const Store& store_;
    // What the lines were made from: while the entries and the names stay, so do the lines (an
    // edit of the groups or the calendar changes their duties at most).
    std::vector<Substitute> entries_;
    std::vector<std::string> names_;
    mutable std::vector<Line> rows_;
    mutable std::unique_ptr<SubstituteDuties> lookups_;  // made when first needed after a sync
};

}  // namespace rotamint
