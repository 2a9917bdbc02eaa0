#pragma once
// 当番表を印刷… and PDFで保存… of the view by duty: a small dialog for the month and the groups,
// then Qt's print preview or a PDF file.
#include <QDialog>
#include <QString>
#include <filesystem>
#include <vector>

#include "MessageBoxes.h"
#include "store/Store.h"
#include "views/MonthTable.h"

class QCheckBox;
class QDateEdit;
class QDialogButtonBox;
class QListWidget;

namespace rotamint {

namespace ui {
class MonthTablePrint;
}

// The month (default: the month of the shown date), the groups (default: the group chosen beside
// the export button) and whether every day gets a line.
class MonthTableDialog : public QDialog {
    Q_OBJECT
public:
    MonthTableDialog(const QStringList& titles, int group, Date shown, bool pdf, QWidget* parent = nullptr);
    int year() const;
    int month() const;
    std::vector<int> groups() const;  // checked, in table order
    MonthDays days() const;

private:
    void groupsChanged();
    QDateEdit* month_;
    QListWidget* groups_;
    QCheckBox* allDays_;
    QDialogButtonBox* buttons_;
};

enum class MonthTableOutput { Print, Pdf };

// The whole command from the window: the dialog, the tables, then the preview or the file.
void monthTableCommand(QWidget* parent, const Store& store, ui::MessageBoxes& boxes, int group, Date shown,
                       MonthTableOutput output);

// The PDF written to path by the rules of every output file; false with the box's text in error.
bool saveMonthTablePdf(const ui::MonthTablePrint& print, const QString& path, const std::filesystem::path& dataFolder,
                       QString& error);

}  // namespace rotamint
