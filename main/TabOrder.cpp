#include "TabOrder.h"

#include <QEvent>
#include <QPointer>

namespace rotamint {

namespace {

class TabOrderKeeper : public QObject {
public:
    TabOrderKeeper(QWidget* page, const QList<QWidget*>& order) : QObject(page) {
        for (QWidget* w : order)
            if (w != nullptr) order_ << w;
        apply();
        page->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ParentChange) apply();
        return false;
    }

private:
    void apply() {
        for (qsizetype i = 1; i < order_.size(); ++i)
            if (order_[i - 1] && order_[i]) QWidget::setTabOrder(order_[i - 1], order_[i]);
    }
    QList<QPointer<QWidget>> order_;
};

}  // namespace

void keepTabOrder(QWidget* page, const QList<QWidget*>& order) { new TabOrderKeeper(page, order); }

void keepTabOrder(QWidget* page, std::initializer_list<QWidget*> order) { keepTabOrder(page, QList<QWidget*>(order)); }

}  // namespace rotamint
