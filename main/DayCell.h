#pragma once
// One day cell of the calendar tab (Cal1 .. Cal42): a checkable button drawn as a calendar day.
// A holiday shows its number in red on a tinted ground with a small "休" in its corner, so it
// is seen without telling colours apart; a day outside the loaded calendar is greyed and
// hatched, and disabled like a blank cell. A screen reader hears the accessible name that the
// tab sets ("2026年12月23日 休日") and the checked state.
//
// The grid takes the keys that move between days (arrows, Home, End, Page Up, Page Down)
// through `onKey`; Space clicks as on any button.
#include <QAbstractButton>
#include <functional>

namespace rotamint {

class DayCell : public QAbstractButton {
public:
    enum class Look { Blank, Working, Holiday, Outside };

    explicit DayCell(QWidget* parent = nullptr);
    // The day of the month (0 for a blank cell) and how it looks; enables the cell only for a
    // day that can be toggled.
    void showDay(int day, Look look);
    Look look() const { return look_; }
    int day() const { return day_; }

    std::function<bool(int key)> onKey;  // true when the key was taken
    std::function<void()> onDoubleClick;
    std::function<void()> onFocus;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    int day_ = 0;
    Look look_ = Look::Blank;
};

}  // namespace rotamint
