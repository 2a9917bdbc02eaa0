#include "FrameStack.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "TabOrder.h"

namespace rotamint {

FrameStack::FrameStack(QScrollArea* box, Layout layout, Make make, Fill fill)
    : QObject(box), box_(box), viewport_(box->viewport()), content_(box->widget()), layout_(std::move(layout)),
      make_(std::move(make)), fill_(std::move(fill)) {
    connect(box_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    viewport_->installEventFilter(this);
    resizeContent();
}

bool FrameStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) {
        resizeContent();
        if (layout_.fillWidth) {
            for (auto& [row, f] : built_) f->resize(frameWidth(), f->height());
            for (QWidget* f : spare_) f->resize(frameWidth(), f->height());
        }
        place();
        emit resized();
    }
    return QObject::eventFilter(watched, event);
}

int FrameStack::frameWidth() const { return std::max(1, box_->viewport()->width() - 2 * layout_.left); }

void FrameStack::resizeContent() {
    // With top 1 and pitch 79, three rows give 1 + 3 * 79 = 238 pixels; no rows give 0, without
    // the top offset.
    const int height = count_ == 0 ? 0 : layout_.top + count_ * layout_.pitch;
    content_->resize(box_->viewport()->width(), height);
}

void FrameStack::rebuild(int rows) {
    count_ = std::max(0, rows);
    resizeContent();
    // The frames are handed over, not made again: making a frame's widgets costs far more than
    // filling them. A row past the end gives its frame back even when it holds the keyboard
    // (the window puts the keyboard in a row that is left).
    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first >= count_) {
            makeSpare(it->second);
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    refill();  // every row may show something else now
    place();
    orderTabChain();  // also when no frame is left: Tab then goes from `before` to `after`
}

// A spare frame keeps no row's name: a search for a row's frame by name finds the one shown.
void FrameStack::makeSpare(QWidget* frame) {
    frame->hide();
    frame->setObjectName(QString());
    spare_.push_back(frame);
}

std::vector<QWidget*> FrameStack::reserve() {
    const int h = std::max(box_->viewport()->height(), 1);
    const int needed = std::max(0, (h - layout_.top) / layout_.pitch + layout_.margin + 1);
    std::vector<QWidget*> made;
    while (static_cast<int>(built_.size() + spare_.size()) < needed) {
        QWidget* f = make_(content_);
        if (layout_.fillWidth) f->resize(frameWidth(), f->height());
        makeSpare(f);
        made.push_back(f);
    }
    return made;
}

void FrameStack::append() {
    ++count_;
    resizeContent();
    place();
}

void FrameStack::refill() {
    for (auto& [row, f] : built_) fill_(f, row);
}

void FrameStack::refill(int row) {
    if (QWidget* f = frame(row)) fill_(f, row);
}

QWidget* FrameStack::frame(int row) const {
    const auto it = built_.find(row);
    return it == built_.end() ? nullptr : it->second;
}

std::vector<std::pair<int, QWidget*>> FrameStack::frames() const { return {built_.begin(), built_.end()}; }

int FrameStack::rowOf(const QWidget* w) const {
    // Climbs from the widget to the content, so a control nested deep in a frame still finds its
    // row. A widget in a spare frame gives -1.
    for (; w != nullptr && w != content_; w = w->parentWidget())
        for (const auto& [row, f] : built_)
            if (f == w) return row;
    return -1;
}

void FrameStack::scrollTo(int row) {
    if (row < 0 || row >= count_) return;
    QScrollBar* bar = box_->verticalScrollBar();
    const int top = rowTop(row);
    const int bottom = top + layout_.pitch;
    const int view = box_->viewport()->height();
    if (top < bar->value()) bar->setValue(top);
    else if (bottom > bar->value() + view) bar->setValue(bottom - view);
    // A scroll bar that keeps its value sends no signal, so this call covers a row that was
    // already in view.
    place();
}

// Gives every row in view (and the margin) a frame: frames of rows that left the view are
// handed over first, new ones are made only when none is spare. The frame holding the focus
// keeps its row, so scrolling never pulls a control away from under the keyboard.
void FrameStack::place() {
    const int y = box_->verticalScrollBar()->value();
    const int h = std::max(box_->viewport()->height(), 1);
    const int first = std::max(0, (y - layout_.top) / layout_.pitch - layout_.margin);
    const int last = std::min(count_ - 1, (y + h - layout_.top) / layout_.pitch + layout_.margin);
    const int focusRow = rowOf(QApplication::focusWidget());

    for (auto it = built_.begin(); it != built_.end();) {
        const int row = it->first;
        if ((row < first || row > last || row >= count_) && row != focusRow) {
            makeSpare(it->second);
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    bool changed = false;
    for (int row = first; row <= last; ++row) {
        if (built_.count(row) != 0) continue;
        QWidget* f = nullptr;
        if (!spare_.empty()) {
            f = spare_.back();
            spare_.pop_back();
        } else {
            f = make_(content_);
        }
        f->setObjectName(layout_.namePrefix + QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')));
        f->move(layout_.left, rowTop(row));
        if (layout_.fillWidth && f->width() != frameWidth()) f->resize(frameWidth(), f->height());
        built_[row] = f;
        fill_(f, row);
        emit placed(f, row);
        f->show();
        changed = true;
    }
    if (changed) orderTabChain();
}

// Tab walks the rows in their order, whichever frame shows which row.
void FrameStack::orderTabChain() {
    std::vector<QWidget*> chain = tabBefore_;
    for (auto& [row, f] : built_) {
        const std::vector<QWidget*> stops = stops_ ? stops_(f) : tabStops(f);
        chain.insert(chain.end(), stops.begin(), stops.end());
    }
    chain.insert(chain.end(), tabAfter_.begin(), tabAfter_.end());
    setTabChain(chain);
}

void FrameStack::setFrameTabStops(Stops stops) {
    stops_ = std::move(stops);
    orderTabChain();
}

void FrameStack::setTabNeighbours(std::vector<QWidget*> before, std::vector<QWidget*> after) {
    tabBefore_ = std::move(before);
    tabAfter_ = std::move(after);
    orderTabChain();
}

}  // namespace rotamint
