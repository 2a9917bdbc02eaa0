#pragma once
// The date pickers of both windows: a QDateEdit with a drop-down month calendar that also opens
// on F4 and Alt+Down.
//
// A window refreshes on dateEdited, which fires once for every change of the date by the user,
// however it was made (typed digits, arrow keys, the mouse wheel, the calendar, a paste), and
// never for the program's own setDate:
//
//   connect(picker, &DatePicker::dateEdited, this, &Window::refresh);
//
// The box keeps to itself only what a date box needs: Tab and Shift+Tab leave it at once (they
// do not walk its fields), Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp go on to the window
// (its tabs), and a click on a field selects that field, so digits typed next replace it.
// closeUp (the calendar closing) and keyDown/keyUp (a key the box handled going down and coming
// up) are reported as well.
#include <QDateEdit>

#include "store/Date.h"

namespace rotamint::ui {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    Date date() const;
    // Sets the date without reporting it as edited.
    void setDate(Date d);
    // Opens the drop-down calendar (as F4 does).
    void openCalendar();

signals:
    void dateEdited(rotamint::Date date);
    void closeUp();
    void keyDown();
    void keyUp();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool settingDate_ = false;
    QWidget* calendar_ = nullptr;  // the drop-down calendar, once it has been opened
};

}  // namespace rotamint::ui
