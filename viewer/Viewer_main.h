#pragma once
// The viewer's one window: loads the data folder once, lets the user pick a group and a date,
// and draws who holds each duty of that group on that date as a wheel. It never writes a file.
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "rotation/Rotation.h"
#include "store/Store.h"
#include "views/WheelRows.h"

class QAction;
class QComboBox;
class QPrinter;

namespace rotamint {

namespace ui {
class DatePicker;
class MessageBoxes;
}  // namespace ui

namespace viewer {
class WheelBoard;
}

class TLumo_main : public QWidget {
    Q_OBJECT
public:
    // Loads the files of dataDir at once, writing nothing (FormCreate); then run() it.
    explicit TLumo_main(ui::MessageBoxes& boxes, std::filesystem::path dataDir = DataFolder(),
                        QWidget* parent = nullptr);
    ~TLumo_main() override;

    // The program's run: shows the window maximized and runs the event loop until it closes;
    // returns the exit status. After a failed start (its boxes were shown) no window opens and
    // the status is 1.
    int run();

    bool LoadFailed = false;

    // Fills the rows of the group for the picked date; false before the group's start. Throws
    // UserError for a group whose cycle length is 0.
    WheelState TobanCheck(int GroupIndex);
    // Rebuilds and draws the wheel of the group for the picked date.
    void Review(int GroupIndex);

    // The wheel with the group's title and date under it, at the device's resolution. Report
    // their failures in a box and return false.
    bool saveWheel(const QString& path);
    bool printWheel(QPrinter& printer);
    QString defaultFileName() const;

    const Store& store() const { return *store_; }
    const WheelRows& rows() const { return rows_; }
    viewer::WheelBoard* board() const { return WheelImage; }
    // 印刷… (Ctrl+P) and 画像/PDFで保存… (Ctrl+S): the window's shortcuts and its context menu
    // (right click, or the Menu key).
    QAction* printAction() const { return printAction_; }
    QAction* saveAction() const { return saveAction_; }

public slots:
    void FormShow();
    void FormResize();
    void TobanListChange();
    void DateTimePicker1Change();
    void PrintClick();
    void SaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void loadFailed(const std::string& message);
    // The guard of every redraw handler: with LoadFailed the window closes instead (also when a
    // close asked for earlier came before the window was shown).
    bool guardPassed();
    void redraw();
    void describe(const QString& name, const QString& description);
    QString caption() const;
    bool sheetReady();

    ui::MessageBoxes& boxes_;
    std::filesystem::path dataDir_;
    std::unique_ptr<Store> store_;
    std::optional<RotationIndex> calendar_;
    WheelRows rows_;
    WheelState state_ = WheelState::Shown;
    bool wheelShown_ = false;
    bool closeRequested_ = false;
    // The group and date whose zero cycle was last reported, so that redraws of the same choice
    // (resizes, key up after key down) do not pile up boxes.
    std::optional<std::pair<int, int32_t>> reportedError_;

    QComboBox* TobanList = nullptr;
    ui::DatePicker* DateTimePicker1 = nullptr;
    viewer::WheelBoard* WheelImage = nullptr;
    QAction* printAction_ = nullptr;
    QAction* saveAction_ = nullptr;
};

}  // namespace rotamint
