#pragma once
// The viewer's drawing surface: a white area under the two input controls that paints the
// current wheel, or nothing while it is blank.
#include <QWidget>
#include <optional>

#include "WheelGeometry.h"

namespace rotamint::viewer {

class WheelBoard : public QWidget {
    Q_OBJECT
public:
    explicit WheelBoard(QWidget* parent = nullptr);
    void setDrawing(WheelDrawing drawing);
    void clear();
    const std::optional<WheelDrawing>& drawing() const { return drawing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<WheelDrawing> drawing_;
};

}  // namespace rotamint::viewer
