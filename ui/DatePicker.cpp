#include "DatePicker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyleOptionComboBox>

#include "UiText.h"

namespace rotamint::ui {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    if (auto* cal = calendarWidget()) {
        cal->installEventFilter(this);
        // Picking a day in the calendar closes it; the hide is the close-up.
    }
}

Date DatePicker::date() const { return fromQDate(QDateEdit::date()); }

void DatePicker::setDate(Date d) { QDateEdit::setDate(toQDate(d)); }

void DatePicker::openCalendar() {
    // QDateEdit opens its popup on a mouse press on the arrow; a press at the arrow's spot is
    // the portable way to open it from the keyboard as well.
    // QDateEdit finds its arrow as a combo box's, so the same style option locates it here.
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    const QPoint at = arrow.isValid() ? arrow.center() : QPoint(width() - 5, height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void DatePicker::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        openCalendar();
        return;
    }
    QDateEdit::keyPressEvent(e);
    emit keyDown();
}

void DatePicker::keyReleaseEvent(QKeyEvent* e) {
    QDateEdit::keyReleaseEvent(e);
    emit keyUp();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == calendarWidget()) emit closeUp();
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace rotamint::ui
