#include "DatePicker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include "UiText.h"

namespace rotamint::ui {

namespace {

// The keys by which the window switches its tabs; a date box has no use for them.
bool isWindowKey(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) return false;
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
    }
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    lineEdit()->installEventFilter(this);
    // Every change that does not come through setDate(Date) is the user's: the keys, the wheel,
    // the calendar (which sets the date through QDateEdit's own slot) and the edit's text.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (!settingDate_) emit dateEdited(fromQDate(d));
    });
}

Date DatePicker::date() const { return fromQDate(QDateEdit::date()); }

void DatePicker::setDate(Date d) {
    settingDate_ = true;
    QDateEdit::setDate(toQDate(d));
    settingDate_ = false;
}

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
    mousePressEvent(&press);
}

// The calendar is made when it first opens, not with the box: it costs more than the rest of a
// window's start-up. Picking a day in it closes it; the hide is the close-up.
void DatePicker::mousePressEvent(QMouseEvent* e) {
    QDateEdit::mousePressEvent(e);
    if (calendar_ == nullptr && calendarPopup()) {
        calendar_ = calendarWidget();
        calendar_->installEventFilter(this);
    }
}

bool DatePicker::event(QEvent* e) {
    // QDateEdit moves between its fields on Tab; the user means to leave the box.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(forward);
            return true;
        }
    }
    return QDateEdit::event(e);
}

void DatePicker::keyPressEvent(QKeyEvent* e) {
    if (isWindowKey(e)) {
        e->ignore();  // on to the parent: the window's tabs
        return;
    }
    if (e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier))) {
        openCalendar();
        return;
    }
    QDateEdit::keyPressEvent(e);
    emit keyDown();
}

void DatePicker::keyReleaseEvent(QKeyEvent* e) {
    if (isWindowKey(e)) {
        e->ignore();
        return;
    }
    QDateEdit::keyReleaseEvent(e);
    emit keyUp();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == calendar_ && calendar_ != nullptr) emit closeUp();
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // The edit places its cursor first; a plain click (no drag selection) then selects the
        // field under the cursor, as desktop date boxes do.
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
            static_cast<QObject*>(lineEdit())->event(event);
            if (!lineEdit()->hasSelectedText()) setSelectedSection(currentSection());
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace rotamint::ui
