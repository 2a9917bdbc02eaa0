#pragma once
// The controls of the calendar editor's page (tab カレンダー設定), built and placed; no
// behaviour. Tmain's calendar tab (TobanCalendar.cpp) is one and wires its handlers to it.
//
//   CalendarForm f;
//   f.setupUi(page);  // every control, named as the window describes
#include <QString>
#include <array>
#include <vector>

#include "calendar/CalendarMonth.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace rotamint {

class DayCell;
namespace ui {
class DatePicker;
}

struct CalendarForm {
    void setupUi(QWidget* page);
    // The page's Tab stops: the steps, the grid's cells, the chosen date (the save bar not
    // included); the grid keeps one of its cells in the chain at a time.
    std::vector<QWidget*> tabStops() const;
    // What a screen reader names count n (0 to 5, CalD1 .. CalD6).
    static QString spokenCount(int n);

    QPushButton* NenMae = nullptr;
    QPushButton* TukiMae = nullptr;
    QLabel* title1 = nullptr;
    QPushButton* TukiTugi = nullptr;
    QPushButton* NenTugi = nullptr;
    std::array<DayCell*, kMonthCells> Cal{};  // Cal1 .. Cal42
    QGroupBox* counts = nullptr;
    std::array<QLabel*, 6> CalD{};  // CalD1 .. CalD6
    ui::DatePicker* DateTimePicker3 = nullptr;
};

}  // namespace rotamint
