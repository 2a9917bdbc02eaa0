#include "PageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace rotamint {

bool GuardedTabBar::mayChangeTo(int index) {
    if (index < 0 || index == currentIndex()) return true;  // no change: nothing to ask
    return !changing || changing(index);
}

int GuardedTabBar::neighbour(int from, int step) const {
    for (int i = from + step; i >= 0 && i < count(); i += step)
        if (isTabEnabled(i)) return i;
    return -1;
}

QSize GuardedTabBar::tabSizeHint(int index) const {
    const QWidget* owner = parentWidget();
    const int room = (owner ? owner->width() : width()) - 4;
    // Qt asks for every tab's hint many times over; the sizes are worked out once per width,
    // font and set of captions.
    QStringList texts;
    for (int i = 0; i < count(); ++i) texts << tabText(i);
    if (room != fit_.room || texts != fit_.texts || font() != fit_.font) {
        fit_ = {room, texts, font(), {}};
        int natural = 0, text = 0;
        for (int i = 0; i < count(); ++i) {
            fit_.hints.push_back(QTabBar::tabSizeHint(i));
            natural += fit_.hints.back().width();
            text += fontMetrics().horizontalAdvance(texts[i]);
        }
        if (natural > room && count() > 0) {
            const int padding = std::max(8, (room - text) / count());
            for (int i = 0; i < count(); ++i) fit_.hints[static_cast<size_t>(i)].setWidth(fontMetrics().horizontalAdvance(texts[i]) + padding);
        }
    }
    if (index < 0 || index >= static_cast<int>(fit_.hints.size())) return QTabBar::tabSizeHint(index);
    return fit_.hints[static_cast<size_t>(index)];
}

void GuardedTabBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !mayChangeTo(tabAt(e->position().toPoint()))) {
        e->accept();
        return;
    }
    QTabBar::mousePressEvent(e);
    if (handled) handled();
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
    if (handled) handled();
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
    if (handled) handled();
}
#endif

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new GuardedTabBar(this)) {
    // The bar must be in place before the first addTab.
    setTabBar(bar_);
    bar_->changing = [this](int target) { return askFor(target); };
    bar_->handled = [this] { approved_ = -1; };  // an answer holds for the input that asked only
    connect(this, &QTabWidget::currentChanged, this, &PageControl::currentChangedGuarded);
    qApp->installEventFilter(this);
}

void PageControl::setChanging(std::function<bool()> changing) { changing_ = std::move(changing); }

bool PageControl::askFor(int target) {
    if (changing_ && !changing_()) return false;
    approved_ = target;
    return true;
}

// Every change ends here, whichever way it came: one asked about before is let through; any
// other is asked about now and, when refused, undone.
void PageControl::currentChangedGuarded(int index) {
    if (goingBack_) return;
    const bool asked = index == approved_;
    approved_ = -1;
    if (!asked && shown_ >= 0 && index >= 0 && index != shown_ && changing_ && !changing_()) {
        goingBack_ = true;
        setCurrentIndex(shown_);
        goingBack_ = false;
        return;
    }
    shown_ = index;
    emit changed(index);
}

int PageControl::tabStep(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) return 0;
    switch (e->key()) {
        case Qt::Key_Tab: return (e->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        case Qt::Key_Backtab: return -1;
        case Qt::Key_PageDown: return 1;
        case Qt::Key_PageUp: return -1;
        default: return 0;
    }
}

void PageControl::stepTab(int step) {
    if (step == 0 || count() < 2) return;
    // Round the ends, as Ctrl+Tab does everywhere.
    int target = currentIndex();
    for (int n = 0; n < count(); ++n) {
        target = (target + step + count()) % count();
        if (isTabEnabled(target)) break;
    }
    if (target == currentIndex()) return;
    if (!askFor(target)) return;
    setCurrentIndex(target);
    approved_ = -1;
}

void PageControl::keyPressEvent(QKeyEvent* e) {
    if (const int step = tabStep(e)) {
        stepTab(step);
        e->accept();
        return;
    }
    QTabWidget::keyPressEvent(e);
}

// The tab keys switch tabs from every control of the window: date boxes, lists and edit boxes
// would otherwise keep Ctrl+Tab or Ctrl+PgUp/PgDn for themselves (a date box steps its year).
bool PageControl::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != window() || QApplication::activeModalWidget() != nullptr) return false;
    const int step = tabStep(static_cast<QKeyEvent*>(e));
    if (step == 0) return false;
    stepTab(step);
    return true;
}

}  // namespace rotamint
