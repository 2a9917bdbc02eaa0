#pragma once
// The viewer's one window: loads the data folder once, lets the user pick a group and a date,
// and draws who holds each duty of that group on that date as a wheel. It never writes a file.
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "Rotation.h"
#include "Store.h"
#include "WheelRows.h"

class QComboBox;
class QPrinter;

namespace rotamint::ui {
class DatePicker;
class MessageBoxes;
}  // namespace rotamint::ui

namespace rotamint::viewer {
class WheelBoard;
}

class TLumo_main : public QWidget {
    Q_OBJECT
public:
    // Loads the three files of dataDir at once (FormCreate); show the window afterwards.
    explicit TLumo_main(rotamint::ui::MessageBoxes& boxes, std::filesystem::path dataDir = rotamint::DataFolder(),
                        QWidget* parent = nullptr);
    ~TLumo_main() override;

    bool LoadFailed = false;
    double CenterX = 0, CenterY = 0;

    // Fills the rows of the group for the picked date; false before the group's start. Throws
    // UserError for a group whose cycle length is 0.
    rotamint::WheelState TobanCheck(int GroupIndex);
    // Rebuilds and draws the wheel of the group for the picked date.
    void Review(int GroupIndex);

    // The wheel with the group's title and date under it, at the device's resolution. Report
    // their failures in a box and return false.
    bool saveWheel(const QString& path);
    bool printWheel(QPrinter& printer);
    QString defaultFileName() const;

    const rotamint::Store& store() const { return *store_; }
    const rotamint::WheelRows& rows() const { return rows_; }
    rotamint::viewer::WheelBoard* board() const { return WheelImage; }

public slots:
    void FormShow();
    void FormResize();
    void TobanListChange();
    void DateTimePicker1CloseUp();
    void DateTimePicker1KeyUp();
    void DateTimePicker1Change();
    void PrintClick();
    void SaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void CalLoad();
    void MemLoad();
    void TobLoad();
    void loadFailed(const std::string& message);
    // The guard of every redraw handler: with LoadFailed the window closes instead.
    bool guardPassed();
    void redraw();
    void describe(const QString& name, const QString& description);
    QString caption() const;
    bool sheetReady();

    rotamint::ui::MessageBoxes& boxes_;
    std::filesystem::path dataDir_;
    std::unique_ptr<rotamint::Store> store_;
    std::optional<rotamint::RotationIndex> calendar_;
    rotamint::WheelRows rows_;
    rotamint::WheelState state_ = rotamint::WheelState::Shown;
    bool wheelShown_ = false;
    bool closeRequested_ = false;
    // The group and date whose zero cycle was last reported, so that redraws of the same choice
    // (resizes, key up after key down) do not pile up boxes.
    std::optional<std::pair<int, int32_t>> reportedError_;

    QComboBox* TobanList = nullptr;
    rotamint::ui::DatePicker* DateTimePicker1 = nullptr;
    rotamint::viewer::WheelBoard* WheelImage = nullptr;
};
