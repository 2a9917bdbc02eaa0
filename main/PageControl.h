#pragma once
// A tab widget whose tab change can be refused: Qt only reports a change after it happened, so
// every way a user changes tabs (mouse, arrow keys on the bar, wheel, Ctrl+Tab and Ctrl+PgUp/PgDn)
// asks `changing` first. Programmatic setCurrentIndex is not asked: the program decides.
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace rotamint {

class GuardedTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit GuardedTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    std::function<bool()> changing;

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
    // Asked before a user's tab change; false keeps the current tab.
    void setChanging(std::function<bool()> changing);

    // The tab that Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn or Ctrl+PgUp asks for: +1, -1, or 0 for
    // another key.
    static int tabStep(const QKeyEvent* e);
    // Moves that many tabs on (round the ends), asking `changing` first.
    void stepTab(int step);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    GuardedTabBar* bar_;
};

}  // namespace rotamint
