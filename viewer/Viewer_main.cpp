#include "Viewer_main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>

#include "AppSetup.h"
#include "calendar/Clock.h"
#include "DatePicker.h"
#include "files/FolderLoad.h"
#include "MessageBoxes.h"
#include "UiText.h"
#include "text/UserError.h"
#include "WheelBoard.h"
#include "views/WheelGeometry.h"
#include "WheelPainter.h"

namespace rotamint {

using ui::fromSj;

namespace {

// A4 landscape: the saved picture at 200 dpi, the PDF at 300 dpi.
constexpr int kPngDpi = 200;
constexpr int kPdfDpi = 300;

const QString kWeekdays[] = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                             QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};

}  // namespace

TLumo_main::TLumo_main(ui::MessageBoxes& boxes, std::filesystem::path dataDir, QWidget* parent)
    : QWidget(parent), boxes_(boxes), dataDir_(std::move(dataDir)), store_(std::make_unique_for_overwrite<Store>()) {
    setWindowTitle(QStringLiteral("Rotamint Viewer"));
    setFont(ui::japaneseFont(12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Designed at 640 x 480, centred when restored; it starts maximized.
    resize(640, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    WheelImage = new viewer::WheelBoard(this);
    WheelImage->setObjectName(QStringLiteral("WheelImage"));
    WheelImage->setGeometry(rect());

    TobanList = new QComboBox(this);
    TobanList->setObjectName(QStringLiteral("TobanList"));
    TobanList->setEditable(false);
    TobanList->setFont(ui::japaneseFont(15));
    TobanList->setGeometry(0, 0, 169, 23);
    TobanList->setAccessibleName(QStringLiteral("当番グループ"));
    // A list without typing has no menu of its own: leave right clicks to the window's menu.
    TobanList->setContextMenuPolicy(Qt::NoContextMenu);

    DateTimePicker1 = new ui::DatePicker(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setFont(ui::japaneseFont(15));
    // 105 px is the designed width; the Japanese face here needs a little more for a whole date.
    DateTimePicker1->setGeometry(0, 24, std::max(105, DateTimePicker1->sizeHint().width()), 23);
    DateTimePicker1->setAccessibleName(QStringLiteral("日付"));

    // Tab order follows the layering: the two controls, then the wheel for screen readers.
    setTabOrder(TobanList, DateTimePicker1);
    setTabOrder(DateTimePicker1, WheelImage);

    connect(TobanList, &QComboBox::currentIndexChanged, this, &TLumo_main::TobanListChange);
    // One redraw per change of the date, however the user made it (keys, wheel, calendar).
    connect(DateTimePicker1, &ui::DatePicker::dateEdited, this, &TLumo_main::DateTimePicker1Change);

    // Offices pin the wheel on the wall: print and save by shortcut, and from the context menu
    // (right click, or the Menu key) that shows the shortcuts, without covering the wheel.
    printAction_ = new QAction(QStringLiteral("印刷…"), this);
    printAction_->setObjectName(QStringLiteral("PrintAction"));
    printAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(printAction_, &QAction::triggered, this, &TLumo_main::PrintClick);
    saveAction_ = new QAction(QStringLiteral("画像/PDFで保存…"), this);
    saveAction_->setObjectName(QStringLiteral("SaveAction"));
    saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveAction_, &QAction::triggered, this, &TLumo_main::SaveClick);
    addAction(printAction_);
    addAction(saveAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    FormCreate();
}

TLumo_main::~TLumo_main() = default;

int TLumo_main::run() {
    if (LoadFailed) return 1;
    showMaximized();
    const int status = QApplication::exec();
    return LoadFailed ? 1 : status;
}

void TLumo_main::FormCreate() {
    LoadFailed = false;
    {
        const QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(Clock::today());
    }
    store_->InitBlank(Clock::today());
    // The viewer writes nothing: a save in progress (or one a crash left) is reported, never
    // completed here.
    LoadStep reached = LoadStep::Done;
    StoreResult r;
    {
        ui::WaitCursor wait;
        r = loadFolder(*store_, dataDir_, LoadMode::ReadOnly, &reached);
    }
    if (!r.ok()) loadFailed(loadFailureText(r));
    // Without a calendar or members there is nothing to show, and nothing more to say.
    if (reached < LoadStep::Groups) return;
    {
        // The groups read before a failure stay, and so do their titles in the list.
        const QSignalBlocker block(TobanList);  // filling the list is no choice of the user's
        TobanList->clear();
        for (int g = 0; g < store_->TobCount; ++g) TobanList->addItem(fromSj(store_->TobTable[static_cast<size_t>(g)].Title));
    }
    calendar_.emplace(*store_);  // the viewer never reloads, so one index serves every redraw

    if (TobanList->count() > 0) {
        const QSignalBlocker block(TobanList);
        TobanList->setCurrentIndex(0);
    } else {
        boxes_.warning(QStringLiteral("表示できる当番データが見つかりませんでした。\rプログラムを終了します。"));
        LoadFailed = true;
    }
}

void TLumo_main::loadFailed(const std::string& message) {
    boxes_.error(fromSj(message));
    LoadFailed = true;
    guardPassed();  // asks the window to close
}

bool TLumo_main::guardPassed() {
    if (!LoadFailed) return true;
    if (!closeRequested_) {
        closeRequested_ = true;
        // Queued: the window may be in the middle of being shown. A request that runs before
        // the show (inside a box's event loop) is spent; the next guard asks again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                closeRequested_ = false;
                close();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void TLumo_main::redraw() {
    if (guardPassed()) Review(TobanList->currentIndex());
}

void TLumo_main::FormShow() { redraw(); }
void TLumo_main::FormResize() { redraw(); }
void TLumo_main::TobanListChange() { redraw(); }
void TLumo_main::DateTimePicker1Change() { redraw(); }

void TLumo_main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TLumo_main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

WheelState TLumo_main::TobanCheck(int GroupIndex) {
    return rotamint::TobanCheck(*store_, *calendar_, GroupIndex, DateTimePicker1->date(), rows_);
}

void TLumo_main::Review(int GroupIndex) {
    WheelImage->setGeometry(rect());
    WheelImage->lower();
    WheelImage->clear();
    wheelShown_ = false;
    const bool valid = GroupIndex >= 0 && GroupIndex < store_->TobCount;
    const Date date = DateTimePicker1->date();
    try {
        state_ = TobanCheck(GroupIndex);
    } catch (const UserError& e) {
        describe(valid ? fromSj(wheelAccessibleName(store_->TobTable[static_cast<size_t>(GroupIndex)], date)) : QString(),
                 fromSj(e.text()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        const std::pair<int, int32_t> choice{GroupIndex, date.serial()};
        if (reportedError_ != choice) {
            reportedError_ = choice;
            boxes_.error(fromSj(e.text()));
        }
        return;
    }
    reportedError_.reset();
    const int n = valid ? store_->TobTable[static_cast<size_t>(GroupIndex)].RowCount : 0;
    const int w = WheelImage->width(), h = WheelImage->height();
    WheelImage->setDrawing(wheelGeometry(w, h, n, rows_, store_->MemTable, viewer::measureOn(WheelImage)));
    wheelShown_ = valid;
    if (valid) {
        const TobData& g = store_->TobTable[static_cast<size_t>(GroupIndex)];
        QStringList substitutes;
        for (const std::string& line : wheelSubstituteLines(*store_, GroupIndex, date, state_, rows_))
            substitutes.push_back(fromSj(line));
        QString description = fromSj(wheelDescription(g, state_, rows_, store_->MemTable));
        if (!substitutes.isEmpty())
            description += QStringLiteral("\nこの日の代理:\n") + substitutes.join(QLatin1Char('\n'));
        describe(fromSj(wheelAccessibleName(g, date)), description);
        WheelImage->setNotice(fromSj(wheelNotice(g, state_)));
        WheelImage->setSubstitutes(substitutes);
    }
}

void TLumo_main::describe(const QString& name, const QString& description) {
    WheelImage->setAccessibleName(name);
    WheelImage->setAccessibleDescription(description);
}

QString TLumo_main::caption() const {
    const int g = TobanList->currentIndex();
    const Date d = DateTimePicker1->date();
    const QString title = g >= 0 ? fromSj(store_->TobTable[static_cast<size_t>(g)].Title) : QString();
    return title + QStringLiteral("　") + QString::fromStdString(d.text('/')) + QStringLiteral("（") +
           kWeekdays[d.weekday() - 1] + QStringLiteral("）");
}

QString TLumo_main::defaultFileName() const {
    const int g = TobanList->currentIndex();
    QString title = g >= 0 ? fromSj(store_->TobTable[static_cast<size_t>(g)].Title).trimmed() : QString();
    // Characters that file systems or their users trip over.
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : title)
        if (unsafe.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    if (title.isEmpty()) title = QStringLiteral("当番");
    return title + QLatin1Char('_') + QString::fromStdString(DateTimePicker1->date().text('-'));
}

// Print and save draw what the window shows; a blank board (no group, a zero cycle) is
// explained again instead of producing an empty page.
bool TLumo_main::sheetReady() {
    if (LoadFailed) return false;
    if (!wheelShown_) Review(TobanList->currentIndex());
    if (wheelShown_) return true;
    if (reportedError_) {
        reportedError_.reset();
        Review(TobanList->currentIndex());  // shows the error again
    }
    return false;
}

bool TLumo_main::saveWheel(const QString& path) {
    if (!sheetReady()) return false;
    const int n = store_->TobTable[static_cast<size_t>(TobanList->currentIndex())].RowCount;
    const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    bool ok = false;
    {
        ui::WaitCursor wait;
        if (pdf) {
            QPdfWriter writer(path);
            writer.setTitle(caption());
            writer.setCreator(QStringLiteral("Rotamint Viewer"));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(QPageLayout::Landscape);
            writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            writer.setResolution(kPdfDpi);
            QPainter p;
            if (p.begin(&writer)) {
                viewer::paintSheet(p, QSize(writer.width(), writer.height()), n, rows_, store_->MemTable, caption(),
                                   WheelImage->notice(), WheelImage->substitutes());
                ok = p.end();
            }
        } else {
            const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).transposed();
            QImage image(qRound(mm.width() / 25.4 * kPngDpi), qRound(mm.height() / 25.4 * kPngDpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(kPngDpi / 0.0254));
            image.setDotsPerMeterY(qRound(kPngDpi / 0.0254));
            image.fill(Qt::white);
            {
                // The 10 mm margin of the PDF page, so that the duty names at the top keep clear
                // of the edge.
                const int margin = qRound(10 / 25.4 * kPngDpi);
                QPainter p(&image);
                p.translate(margin, margin);
                viewer::paintSheet(p, image.size() - QSize(2 * margin, 2 * margin), n, rows_, store_->MemTable, caption(),
                                   WheelImage->notice(), WheelImage->substitutes());
            }
            ok = image.save(path, "PNG");
        }
    }
    if (!ok) boxes_.error(QStringLiteral("ファイルを保存できませんでした。\r") + QDir::toNativeSeparators(path));
    return ok;
}

bool TLumo_main::printWheel(QPrinter& printer) {
    if (!sheetReady()) return false;
    const int n = store_->TobTable[static_cast<size_t>(TobanList->currentIndex())].RowCount;
    QPainter p;
    bool ok = p.begin(&printer);
    if (ok) {
        ui::WaitCursor wait;
        viewer::paintSheet(p, QSize(printer.width(), printer.height()), n, rows_, store_->MemTable, caption(),
                          WheelImage->notice(), WheelImage->substitutes());
        ok = p.end();
    }
    if (!ok) boxes_.error(QStringLiteral("印刷できませんでした。"));
    return ok;
}

void TLumo_main::PrintClick() {
    if (!sheetReady()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(defaultFileName());  // also the name of a print to file
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) printWheel(printer);
}

void TLumo_main::SaveClick() {
    if (!sheetReady()) return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    const QString png = QStringLiteral("PNG 画像 (*.png)"), pdf = QStringLiteral("PDF 文書 (*.pdf)");
    QString filter = png;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("当番表の保存"),
                                                QDir(folder).filePath(defaultFileName() + QStringLiteral(".png")),
                                                png + QStringLiteral(";;") + pdf, &filter);
    if (path.isEmpty()) return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        path += filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    saveWheel(path);
}

}  // namespace rotamint
