/*
 * Paints a list of names itself and adds a scroll bar only when they do not fit. setNames() and
 * resizes both go through updateScrollBar(), whose value is the index of the first name drawn. The
 * wheel just moves that value, and its change signal triggers the repaint.
 */
#include "NameList.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace rotamint {

NameList::NameList(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void NameList::setNames(const QStringList& names) {
    if (names == names_) return;
    names_ = names;
    setAccessibleName(names_.join(QLatin1Char('\n')));
    updateScrollBar();
    update();
}

int NameList::visibleRows() const { return std::max(1, contentsRect().height() / kItemHeight); }

void NameList::updateScrollBar() {
    // With 12 names and room for 5, hidden is 7, so the bar runs from 0 to 7 and the last name can
    // still be reached.
    const int hidden = count() - visibleRows();
    if (hidden <= 0) {
        if (scroll_) {
            // Back to the top, so a later, longer list does not open part-way down.
            scroll_->setValue(0);
            scroll_->hide();
        }
        return;
    }
    if (!scroll_) {
        scroll_ = new QScrollBar(Qt::Vertical, this);
        connect(scroll_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
    const QRect inner = contentsRect();
    const int w = scroll_->sizeHint().width();
    scroll_->setGeometry(inner.right() - w + 1, inner.top(), w, inner.height());
    scroll_->setRange(0, hidden);
    scroll_->setPageStep(visibleRows());
    scroll_->show();
}

void NameList::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    updateScrollBar();
}

void NameList::wheelEvent(QWheelEvent* e) {
    if (scroll_ && scroll_->isVisible()) {
        // A wheel notch is 120 units and moves one name; turning up lowers the value, and the bar
        // keeps it in range.
        scroll_->setValue(scroll_->value() - e->angleDelta().y() / 120);
        e->accept();
        return;
    }
    QFrame::wheelEvent(e);
}

void NameList::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    QRect inner = contentsRect();
    if (scroll_ && scroll_->isVisible()) inner.setRight(scroll_->geometry().left() - 1);
    p.setClipRect(inner);
    p.setPen(palette().color(QPalette::Text));
    const int first = scroll_ && scroll_->isVisible() ? scroll_->value() : 0;
    // A last name that fits only partly is still drawn, and the clip cuts it at the frame.
    for (int i = first, y = inner.top(); i < count() && y < inner.bottom(); ++i, y += kItemHeight)
        p.drawText(QRect(inner.left() + 2, y, inner.width() - 2, kItemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   names_[i]);
}

}  // namespace rotamint
