#include "PageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace rotamint {

bool GuardedTabBar::mayChangeTo(int index) {
    if (index < 0 || index == currentIndex()) return true;  // no change: nothing to ask
    return !changing || changing();
}

int GuardedTabBar::neighbour(int from, int step) const {
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (isTabEnabled(i)) return i;
    return -1;
}

QSize GuardedTabBar::tabSizeHint(int index) const {
    QSize hint = QTabBar::tabSizeHint(index);
    const QWidget* owner = parentWidget();
    const int room = (owner ? owner->width() : width()) - 4;
    int natural = 0, text = 0;
    for (int i = 0; i < count(); ++i) {
        natural += QTabBar::tabSizeHint(i).width();
        text += fontMetrics().horizontalAdvance(tabText(i));
    }
    if (natural <= room || count() == 0) return hint;
    const int padding = std::max(8, (room - text) / count());
    hint.setWidth(fontMetrics().horizontalAdvance(tabText(index)) + padding);
    return hint;
}

void GuardedTabBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !mayChangeTo(tabAt(e->position().toPoint()))) {
        e->accept();
        return;
    }
    QTabBar::mousePressEvent(e);
}

void GuardedTabBar::keyPressEvent(QKeyEvent* e) {
    int target = -1;
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: target = neighbour(currentIndex(), -1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: target = neighbour(currentIndex(), 1); break;
        case Qt::Key_Home: target = neighbour(-1, 1); break;
        case Qt::Key_End: target = neighbour(count(), -1); break;
        default: break;
    }
    if (!mayChangeTo(target)) {
        e->accept();
        return;
    }
    QTabBar::keyPressEvent(e);
}

#if QT_CONFIG(wheelevent)
void GuardedTabBar::wheelEvent(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    const int delta = d.y() != 0 ? d.y() : d.x();
    const int target = delta == 0 ? -1 : neighbour(currentIndex(), delta > 0 ? -1 : 1);
    if (!mayChangeTo(target)) {
        e->accept();
        return;
    }
    QTabBar::wheelEvent(e);
}
#endif

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new GuardedTabBar(this)) {
    // The bar must be in place before the first addTab.
    setTabBar(bar_);
}

void PageControl::setChanging(std::function<bool()> changing) { bar_->changing = std::move(changing); }

void PageControl::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && e->key() == Qt::Key_Tab) step = (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    else if (ctrl && e->key() == Qt::Key_Backtab) step = -1;
    else if (ctrl && e->key() == Qt::Key_PageDown) step = 1;
    else if (ctrl && e->key() == Qt::Key_PageUp) step = -1;
    if (step != 0 && count() > 1) {
        // QTabWidget wraps around at either end.
        int target = currentIndex();
        for (int n = 0; n < count(); ++n) {
            target = (target + step + count()) % count();
            if (isTabEnabled(target)) break;
        }
        if (target != currentIndex() && bar_->changing && !bar_->changing()) {
            e->accept();
            return;
        }
        // QTabWidget itself only knows Ctrl+Tab; desktop users expect Ctrl+PgUp/PgDn as well.
        if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
            setCurrentIndex(target);
            e->accept();
            return;
        }
    }
    QTabWidget::keyPressEvent(e);
}

}  // namespace rotamint
