/*
 * Threads widgets into a Tab chain pair by pair, and threads a page's chain again, through an
 * event filter, each time the page gets a new parent.
 */
#include "TabOrder.h"

#include <QEvent>
#include <QPointer>

namespace rotamint {

void setTabChain(const std::vector<QWidget*>& order) {
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (w == nullptr) continue;
        // Null entries leave no gap: {a, null, b} gives the one link from a to b.
        if (previous != nullptr) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

std::vector<QWidget*> tabStops(const QWidget* w) {
    std::vector<QWidget*> stops;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->focusPolicy() & Qt::TabFocus) stops.push_back(c);
    return stops;
}

namespace {

class TabOrderKeeper : public QObject {
public:
    TabOrderKeeper(QWidget* page, const std::vector<QWidget*>& order) : QObject(page) {
        for (QWidget* w : order)
            if (w != nullptr) order_.emplace_back(w);
        apply();
        page->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ParentChange) apply();
        return false;
    }

private:
    void apply() {
        std::vector<QWidget*> alive;
        // A widget deleted in the meantime reads as null here, and setTabChain passes over it.
        for (const QPointer<QWidget>& w : order_) alive.push_back(w.data());
        setTabChain(alive);
    }
    std::vector<QPointer<QWidget>> order_;
};

}  // namespace

// The keeper is a child of the page, so Qt deletes it with the page.
void keepTabOrder(QWidget* page, const std::vector<QWidget*>& order) { new TabOrderKeeper(page, order); }

}  // namespace rotamint
