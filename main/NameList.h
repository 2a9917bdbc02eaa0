#pragma once
// The member list of a duty-view row: a read-only list box of names, one per line, drawn by
// itself. A standard list view costs about 90 µs to create; with a thousand rows rebuilt at once
// that was most of the rebuild, so the rows use this light box. Its accessible name is its
// names, one per line, so screen readers read what it shows.
#include <QFrame>
#include <QStringList>

class QScrollBar;

namespace rotamint {

class NameList : public QFrame {
    Q_OBJECT
public:
    explicit NameList(QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    const QStringList& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }
    // Pixel height of one name.
    static constexpr int kItemHeight = 19;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void updateScrollBar();
    int visibleRows() const;

    QStringList names_;
    QScrollBar* scroll_ = nullptr;  // created only for a list longer than the box
};

}  // namespace rotamint
