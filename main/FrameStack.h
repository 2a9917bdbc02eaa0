#pragma once
// A vertical stack of row frames in a scroll box that has widgets only for the rows in view (and
// a few rows either side), handing them over to other rows as the user scrolls. A full data set
// has 9801 rows; a widget set per row costs seconds and hundreds of MiB, a window's worth costs
// nothing. Whatever exists looks as a stack of every row would: row j's frame sits at
// (left, top + j * pitch) of the box's content, is named prefix + j in at least three digits, and
// the content is as tall as all the rows together.
//
//   FrameStack stack(ScrollBox2, {1, 1, 79, QStringLiteral("Frame2_")},
//                    [](QWidget* content) { return new TFrame2(content); },
//                    [this](QWidget* f, int row) { fill(static_cast<TFrame2*>(f), row); });
//   stack.rebuild(n);   // the number of rows changed: every frame filled again, rows in view too
//   stack.refill();     // same rows, new contents: the frames in view are filled again
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QScrollArea;
class QWidget;

namespace rotamint {

class FrameStack : public QObject {
    Q_OBJECT
public:
    struct Layout {
        int left = 1;
        int top = 1;
        int pitch = 79;
        QString namePrefix;
        int margin = 2;  // rows built beyond each edge of the view, so Tab and the wheel find one
        bool fillWidth = false;  // frames as wide as the view (less `left` on each side)
    };
    // The page's Tab chain around the frames: the controls before them and after them, in
    // order. The whole chain is set again whenever frames are placed, as moving a frame's
    // controls in the chain moves the controls around them too.
    void setTabNeighbours(std::vector<QWidget*> before, std::vector<QWidget*> after);
    // The controls of a frame that Tab stops at, in order; by default tabStops(), the order
    // they were made in.
    using Stops = std::function<std::vector<QWidget*>(const QWidget* frame)>;
    void setFrameTabStops(Stops stops);
    using Make = std::function<QWidget*(QWidget* content)>;
    using Fill = std::function<void(QWidget* frame, int row)>;

    FrameStack(QScrollArea* box, Layout layout, Make make, Fill fill);

    int count() const { return count_; }
    // Sets the number of rows and fills every frame again, the rows in view included; frames of
    // rows past the end become spare. No frame is destroyed.
    void rebuild(int rows);
    // Makes spare frames (hidden, without a row) up to as many as a view at the top of the rows
    // needs, so that the first placing hands them over instead of making them; returns them.
    std::vector<QWidget*> reserve();
    // One more row at the end; the frames that exist stay as they are.
    void append();
    // Fills the frames that exist again, or the one of a row (when it exists).
    void refill();
    void refill(int row);
    // The frame showing a row; null when the row is out of view and has none.
    QWidget* frame(int row) const;
    template <class F>
    F* frameAs(int row) const {
        return static_cast<F*>(frame(row));
    }
    // Every frame that exists, in row order, with its row.
    std::vector<std::pair<int, QWidget*>> frames() const;
    // The row a widget of a frame belongs to; -1 for none.
    int rowOf(const QWidget* w) const;
    // Scrolls so that a row is in view and builds its frame.
    void scrollTo(int row);
    // Top of a row in the content.
    int rowTop(int row) const { return layout_.top + row * layout_.pitch; }
    int frameWidth() const;

signals:
    // A frame was put at a row (built or handed over): a window keeps per-frame wiring here.
    void placed(QWidget* frame, int row);
    // The view changed its size and the frames follow it.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void makeSpare(QWidget* frame);
    void resizeContent();
    void orderTabChain();

    QScrollArea* box_;
    // Kept apart: the viewport's last events come while the box is already being destroyed.
    QWidget* viewport_;
    QWidget* content_;
    Layout layout_;
    Make make_;
    Fill fill_;
    std::vector<QWidget*> tabBefore_;
    std::vector<QWidget*> tabAfter_;
    Stops stops_;
    int count_ = 0;
    std::map<int, QWidget*> built_;  // row -> frame
    std::vector<QWidget*> spare_;     // frames without a row, hidden
};

}  // namespace rotamint
