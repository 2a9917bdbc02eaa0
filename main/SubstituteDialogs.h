#pragma once
// The dialogs of the substitutes (代理) and swaps (交代): one entry (add, swap, change) and the list
// of all entries. They only collect what the user chose; the window runs the edit through
// Tmain::changeSubstitutes and the core's checks, and a refused edit keeps the dialog open.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "SubstituteTableModel.h"
#include "store/Date.h"

class QAbstractItemModel;
class QAbstractProxyModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace rotamint {

namespace ui {
class DatePicker;
}

class SubstituteDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Swap, Change };
    struct Values {
        int group = -1;   // index into the group table
        int absent = 0;   // A, 1-based member number
        int cover = 0;    // B
        Date from, to;    // Swap: from = to = the day A is away
        Date returnDay;   // Swap: the day A serves for B
        QString note;
    };
    // The proposed return day of a swap for group g, A, B, from the day after A's day.
    using Propose = std::function<std::optional<Date>(int group, int absent, int cover, Date day)>;
    // Runs the edit; true when it was made (the dialog then closes).
    using Apply = std::function<bool(const Values&)>;

    SubstituteDialog(QWidget* parent, Mode mode, QAbstractItemModel* groups, QAbstractItemModel* members,
                     const Values& start, Propose propose, Apply apply);
    Values values() const;

    void accept() override;

private:
    void proposeReturnDay();
    void updateOk();
    void setCover(int member);  // 1-based; 0 or the absent member: none

    Mode mode_;
    Propose propose_;
    Apply apply_;
    QComboBox* group_;
    QComboBox* absent_;
    QComboBox* cover_;
    QAbstractProxyModel* coverChoices_;  // the members but the absent one
    ui::DatePicker* from_;
    ui::DatePicker* to_ = nullptr;
    ui::DatePicker* return_ = nullptr;
    QLabel* returnHint_ = nullptr;
    QLineEdit* note_;
    QPushButton* ok_;
};

// An absence (不在): a member, the first and last day, and one line per duty the member holds
// in those days (day, group and duties) with the proposed cover, which the user may change.
class AbsenceDialog : public QDialog {
    Q_OBJECT
public:
    struct Line {
        QString day, duties;
        int cover = 0;  // 1-based; 0: nobody proposed
    };
    // The lines for a member (1-based) and days, as the core plans them.
    using Plan = std::function<std::vector<Line>(int member, Date from, Date to)>;
    // Records the covers (one a line, 0: none); true when it was done (the dialog then closes).
    using Apply = std::function<bool(const std::vector<int>& covers)>;

    AbsenceDialog(QWidget* parent, QAbstractItemModel* members, int member, Date from, Date to, Plan plan, Apply apply);
    void accept() override;

private:
    void replan();

    Plan plan_;
    Apply apply_;
    QAbstractItemModel* members_;
    QComboBox* member_;
    ui::DatePicker* from_;
    ui::DatePicker* to_;
    QTableWidget* table_;
    QLabel* summary_;
    QPushButton* ok_;
    std::vector<QComboBox*> covers_;
};

// The list of all substitutes: one line an entry (days, group, duty, A, B, note), with add,
// change, remove and the group save. A view of the window's model of them, which follows every
// change of the store by itself.
class SubstituteListDialog : public QDialog {
    Q_OBJECT
public:
    SubstituteListDialog(QWidget* parent, SubstituteTableModel* model);
    // The columns fitted to the first lines' texts (each opening).
    void fitColumns();
    // The widths fitColumns gives, each at least its header's.
    std::array<int, SubstituteTableModel::ColumnCount> columnWidths() const;
    // The duty groups' marker (the entries are saved with them), as the window sets it.
    void showChanged(bool changed);
    int selectedEntry() const;  // the first entry of the selected line; -1 for none
    void selectEntry(int entry);  // the line that holds the entry

    std::function<void()> onAdd, onAway, onSave;
    std::function<void(int entry)> onChange, onRemove;

    static constexpr int kFitLines = 60;

private:
    void updateButtons();
    void keepKeys(const std::function<void()>& run);

    SubstituteTableModel* model_;
    QTableView* table_;
    QLabel* marker_;
    QPushButton* change_;
    QPushButton* remove_;
};

}  // namespace rotamint
