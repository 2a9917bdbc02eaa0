/*
 * Draws one calendar day and passes keys, focus and double-clicks on to callbacks. showDay sets
 * the number, look, checked and enabled states together, and paintEvent draws from what it stored.
 * The checked state is set from the look but never read when painting, so a toggle changes the
 * colours only once showDay is called again.
 */
#include "DayCell.h"

#include <QKeyEvent>
#include <QPainter>

#include "AppSetup.h"

namespace rotamint {

namespace {
const QColor kHolidayText(0xD0, 0x00, 0x00);
const QColor kHolidayGround(0xFF, 0xE4, 0xE4);
const QColor kOutsideText(0xA0, 0xA0, 0xA0);
const QColor kOutsideHatch(0xC8, 0xC8, 0xC8);
}  // namespace

DayCell::DayCell(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFont(ui::japaneseFont(21, true));
    setFocusPolicy(Qt::ClickFocus);
    setEnabled(false);
}

void DayCell::showDay(int day, Look look) {
    day_ = day;
    // Day 0 overrides the look passed in, so the lines below must test look_ and not the
    // parameter.
    look_ = day == 0 ? Look::Blank : look;
    setText(day == 0 ? QString() : QString::number(day));
    // Qt emits toggled, but not clicked, when this changes the state, so a slot on toggled also
    // runs during a refresh.
    setChecked(look_ == Look::Holiday);
    setEnabled(look_ == Look::Working || look_ == Look::Holiday);
    update();
}

void DayCell::paintEvent(QPaintEvent*) {
    if (look_ == Look::Blank) return;
    QPainter p(this);
    const QRect r = rect();
    QColor text = palette().color(QPalette::WindowText);
    if (look_ == Look::Holiday) {
        p.fillRect(r.adjusted(1, 1, -1, -1), kHolidayGround);
        text = kHolidayText;
    } else if (look_ == Look::Outside) {
        p.fillRect(r.adjusted(1, 1, -1, -1), QBrush(kOutsideHatch, Qt::BDiagPattern));
        text = kOutsideText;
    }
    // Painted after the holiday or outside ground to cover it, and before the number, which must
    // stay readable.
    if (isDown()) p.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Midlight));
    p.setPen(text);
    p.setFont(font());
    // The number leaves the top right corner to the holiday mark.
    p.drawText(r.adjusted(0, 0, -6, 0), Qt::AlignCenter, this->text());
    if (look_ == Look::Holiday) {
        QFont small = ui::japaneseFont(10, true);
        p.setFont(small);
        p.drawText(QRect(r.right() - 11, 1, 11, 12), Qt::AlignCenter, QStringLiteral("休"));
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

void DayCell::keyPressEvent(QKeyEvent* e) {
    // Keypad keys carry a modifier of their own, so keypad arrows go to the base class and not to
    // onKey.
    if (e->modifiers() == Qt::NoModifier && onKey && onKey(e->key())) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// A double-click toggles the day twice, as two clicks do. Where the second press arrives on its
// own, its release is the second click; otherwise the double-click itself is.
void DayCell::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    // While the button is down, its release will make the click; calling onDoubleClick as well
    // would count the second click twice.
    if (e->button() != Qt::LeftButton || isDown()) return;
    if (onDoubleClick) onDoubleClick();
}

void DayCell::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    if (onFocus) onFocus();
}

}  // namespace rotamint
