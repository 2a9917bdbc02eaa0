#pragma once
// The date pickers of both windows: a QDateEdit with a drop-down month calendar that also opens
// on F4 and Alt+Down, and reports the closing of that calendar (closeUp) and every key going
// down and coming up in the box (keyDown, keyUp).
#include <QDateEdit>

#include "Date.h"

namespace rotamint::ui {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    Date date() const;
    void setDate(Date d);
    // Opens the drop-down calendar (as F4 does).
    void openCalendar();

signals:
    void closeUp();
    void keyDown();
    void keyUp();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace rotamint::ui
