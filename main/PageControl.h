#pragma once
// A tab widget whose tab change can be refused. Qt only reports a change after it happened, and
// input is not the only way a tab changes: a screen reader's "press" on a page tab calls
// setCurrentIndex directly, as code does. So the change itself is guarded: a change that nobody
// asked about asks `changing` when it is reported and, when refused, goes back to the tab left.
// The user's own ways (mouse, arrow keys on the bar, wheel, Ctrl+Tab and Ctrl+PgUp/PgDn) ask
// before the change, so a refused click does not even show the other tab for a moment.
// `changed` reports every change that the guard let through.
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace rotamint {

class GuardedTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit GuardedTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    std::function<bool(int target)> changing;  // asked before a user's change to target
    std::function<void()> handled;             // after the input that asked was handled

protected:
    // The captions may not fit one row at the style's own padding, and a bar that scrolls hides
    // tabs: the padding is narrowed until every tab shows.
    QSize tabSizeHint(int index) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* e) override;
#endif

private:
    struct Fit {
        int room = -1;
        QStringList texts;
        QFont font;
        std::vector<QSize> hints;
    };
    mutable Fit fit_;
    bool mayChangeTo(int index);
    int neighbour(int from, int step) const;
};

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    // Asked about every tab change; false keeps (or puts back) the current tab.
    void setChanging(std::function<bool()> changing);

    // The tab that Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn or Ctrl+PgUp asks for: +1, -1, or 0 for
    // another key.
    static int tabStep(const QKeyEvent* e);
    // Moves that many tabs on (round the ends), asking `changing` first.
    void stepTab(int step);

signals:
    // The current tab changed and the guard let it.
    void changed(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool askFor(int target);
    void currentChangedGuarded(int index);

    GuardedTabBar* bar_;
    std::function<bool()> changing_;
    int shown_ = -1;      // the tab the guard last let through
    int approved_ = -1;   // a change asked about before it happened
    bool goingBack_ = false;
};

}  // namespace rotamint
