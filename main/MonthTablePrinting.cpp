/*
 * Turns the duties of one month into a preview or a PDF, one table per chosen group.
 * monthTableCommand() runs the steps in order: collect the group titles, ask through
 * MonthTableDialog, compute the tables, drop those without duties and tell the user, then hand the
 * rest to one MonthTablePrint. That object serves both outputs, either through saveMonthTablePdf()
 * or by painting into the preview's printer. Groups travel as indexes into the store's table, so
 * the dialog's list must keep the order of the titles it was given. Cancelling either the dialog
 * or the file choice ends the command without a message.
 */
#include "MonthTablePrinting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "AppSetup.h"
#include "MonthTablePainter.h"
#include "UiText.h"
#include "calendar/Clock.h"
#include "text/UserError.h"
#include "files/OutputFile.h"

namespace rotamint {

MonthTableDialog::MonthTableDialog(const QStringList& titles, int group, Date shown, bool pdf, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MonthTableDialog"));
    setWindowTitle(pdf ? QStringLiteral("当番表をPDFで保存") : QStringLiteral("当番表を印刷"));
    auto* layout = new QVBoxLayout(this);

    auto* monthLabel = new QLabel(QStringLiteral("月(&M):"), this);
    month_ = new QDateEdit(this);
    month_->setObjectName(QStringLiteral("MonthEdit"));
    month_->setDisplayFormat(QStringLiteral("yyyy年M月"));
    // The edit shows no day, so the date is pinned to the 1st, a day that exists in every month.
    month_->setDate(QDate(shown.year(), shown.month(), 1));
    monthLabel->setBuddy(month_);
    month_->setAccessibleName(QStringLiteral("月"));
    layout->addWidget(monthLabel);
    layout->addWidget(month_);

    auto* groupsLabel = new QLabel(QStringLiteral("当番グループ(&G):"), this);
    groups_ = new QListWidget(this);
    groups_->setObjectName(QStringLiteral("GroupList"));
    groups_->setAccessibleName(QStringLiteral("当番グループ"));
    groupsLabel->setBuddy(groups_);
    for (int g = 0; g < titles.size(); ++g) {
        auto* item = new QListWidgetItem(titles[g], groups_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only the given group starts checked. An index outside the titles checks none, and OK
        // then stays disabled until the user picks one.
        item->setCheckState(g == group ? Qt::Checked : Qt::Unchecked);
    }
    if (group >= 0 && group < titles.size()) groups_->setCurrentRow(group);
    layout->addWidget(groupsLabel);
    layout->addWidget(groups_);

    allDays_ = new QCheckBox(QStringLiteral("休日も載せる(&H)"), this);
    allDays_->setObjectName(QStringLiteral("AllDaysCheck"));
    allDays_->setToolTip(QStringLiteral("休日にも行を作り、網掛けで示します"));
    layout->addWidget(allDays_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(pdf ? QStringLiteral("保存…") : QStringLiteral("印刷プレビュー…"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(groups_, &QListWidget::itemChanged, this, &MonthTableDialog::groupsChanged);
    // The items were checked before itemChanged was connected, so the button's first state has to
    // be set by hand. buttons_ must exist by now, as the slot uses it.
    groupsChanged();
}

// Keeps OK enabled only while at least one group is checked, so an accepted dialog always yields a
// group.
void MonthTableDialog::groupsChanged() {
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!groups().empty());
}

int MonthTableDialog::year() const { return month_->date().year(); }
int MonthTableDialog::month() const { return month_->date().month(); }
MonthDays MonthTableDialog::days() const { return allDays_->isChecked() ? MonthDays::All : MonthDays::Working; }

std::vector<int> MonthTableDialog::groups() const {
    std::vector<int> out;
    // The position in the list is the group's index in the store, because the items were added in
    // title order.
    for (int g = 0; g < groups_->count(); ++g)
        if (groups_->item(g)->checkState() == Qt::Checked) out.push_back(g);
    return out;
}

bool saveMonthTablePdf(const ui::MonthTablePrint& print, const QString& path, const std::filesystem::path& dataFolder,
                       QString& error) {
    // The whole document is built in memory first; empty bytes mean failure, and the target path
    // is not touched in that case.
    const QByteArray bytes = print.pdf();
    if (bytes.isEmpty()) {
        error = QStringLiteral("PDFを作成できませんでした。");
        return false;
    }
    std::string why;
    // The reason writeOutputFile() puts in why becomes the last line of the message, below the
    // path in the platform's own notation.
    if (!writeOutputFile(path.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                         dataFolder, why)) {
        error = QStringLiteral("ファイルを保存できませんでした。\r") + QDir::toNativeSeparators(path) +
                QStringLiteral("\r") + QString::fromStdString(why);
        return false;
    }
    return true;
}

namespace {

// A file name from the title: characters that file systems or their users trip over replaced.
QString fileName(const MonthTable& t) {
    // Title "A/B" for March 2024 gives "A_B_2024-03.pdf". A title that is empty after trimming is
    // replaced by a general one, so the name never starts with the underscore alone.
    QString title = ui::fromSj(t.title).trimmed();
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : title)
        if (unsafe.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    if (title.isEmpty()) title = QStringLiteral("当番表");
    return QStringLiteral("%1_%2-%3.pdf").arg(title).arg(t.year, 4, 10, QLatin1Char('0')).arg(t.month, 2, 10, QLatin1Char('0'));
}

}  // namespace

void monthTableCommand(QWidget* parent, const Store& store, ui::MessageBoxes& boxes, int group, Date shown,
                       MonthTableOutput output) {
    QStringList titles;
    for (int g = 0; g < store.TobCount; ++g) titles << ui::fromSj(store.TobTable[static_cast<size_t>(g)].Title);
    if (titles.isEmpty()) {
        boxes.warning(QStringLiteral("当番グループがありません。"));
        return;
    }
    const bool pdf = output == MonthTableOutput::Pdf;
    MonthTableDialog dialog(titles, group, shown, pdf, parent);
    if (dialog.exec() != QDialog::Accepted) return;

    std::vector<MonthTable> tables;
    try {
        // Lives only inside the try block, so it is gone before the handler opens its error box.
        ui::WaitCursor wait;
        tables = monthTables(store, dialog.groups(), dialog.year(), dialog.month(), dialog.days(), Clock::today());
    } catch (const UserError& e) {
        boxes.error(ui::fromSj(e.text()));
        return;
    }
    // A group with nothing to show this month gets no page; the user is told which.
    QStringList empty;
    std::vector<MonthTable> shownTables;
    for (MonthTable& t : tables) {
        // A table with duties is moved out of the vector; the other branch still reads title and
        // notes from t, which was not moved there.
        if (t.hasDuties()) shownTables.push_back(std::move(t));
        else {
            QString why = ui::fromSj(t.title);
            for (const std::string& note : monthTableNotes(t)) why += QStringLiteral("\r　") + ui::fromSj(note);
            empty << why;
        }
    }
    // This only informs: the groups that do have duties are still printed or saved after the box
    // closes.
    if (!empty.isEmpty())
        boxes.warning(QStringLiteral("次の当番グループは、この月に載せる当番がないため印刷しません。\r") + empty.join(QLatin1Char('\r')));
    if (shownTables.empty()) return;
    // Taken before the tables are moved into print on the next line. With several groups the first
    // one that has duties names the file.
    const QString name = fileName(shownTables.front());
    const ui::MonthTablePrint print(std::move(shownTables));

    if (pdf) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Falls back to the home folder when the documents folder is unknown or does not exist on
        // disk.
        if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("当番表をPDFで保存"), QDir(folder).filePath(name),
                                                    QStringLiteral("PDF 文書 (*.pdf)"));
        if (path.isEmpty()) return;
        // Typing "duty" saves "duty.pdf", while "duty.PDF" stays as typed because case is ignored.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
        QString error;
        bool ok;
        {
            // The inner block ends the wait cursor before a possible error box.
            ui::WaitCursor wait;
            ok = saveMonthTablePdf(print, path, DataFolder(), error);
        }
        if (!ok) boxes.error(error);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    print.setUp(printer);
    // Drops the four characters of ".pdf", as a print job needs no file extension.
    printer.setDocName(name.chopped(4));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("MonthTablePreview"));
    preview.setWindowTitle(QStringLiteral("当番表の印刷プレビュー"));
    // The preview asks for a repaint each time its settings change, so the handler can run many
    // times. Capturing print by reference works because exec() returns before print goes out of
    // scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&print](QPrinter* p) {
        ui::WaitCursor wait;
        print.paint(*p);
    });
    preview.exec();
}

}  // namespace rotamint
