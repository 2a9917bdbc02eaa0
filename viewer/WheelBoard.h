#pragma once
// The viewer's drawing surface: a white area under the two input controls that paints the
// current wheel, or nothing while it is blank, and a notice in words over the wheel when it
// shows no names (before the group's start, for example), and the day's substitutes in a box at
// the foot (the wheel itself shows the teams).
#include <QStringList>
#include <QWidget>
#include <optional>

#include "views/WheelGeometry.h"

namespace rotamint::viewer {

class WheelBoard : public QWidget {
    Q_OBJECT
public:
    explicit WheelBoard(QWidget* parent = nullptr);
    void setDrawing(WheelDrawing drawing);
    void clear();
    // Empty for none.
    void setNotice(const QString& notice);
    const QString& notice() const { return notice_; }
    // One line per place taken that day; empty for none.
    void setSubstitutes(const QStringList& lines);
    const QStringList& substitutes() const { return substitutes_; }
    const std::optional<WheelDrawing>& drawing() const { return drawing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<WheelDrawing> drawing_;
    QString notice_;
    QStringList substitutes_;
};

}  // namespace rotamint::viewer
