/*
 * Holds the current drawing, notice and substitute lines and repaints the window from them alone.
 * Each setter stores its value and calls update(), so several in a row normally end in one paint.
 */
#include "WheelBoard.h"

#include <QPainter>

#include "WheelPainter.h"

namespace rotamint::viewer {

WheelBoard::WheelBoard(QWidget* parent) : QWidget(parent) {
    // Qt then skips clearing the background, so paintEvent must fill the whole rect before
    // anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reachable with Tab, so that a screen reader reads the wheel's description.
    setFocusPolicy(Qt::TabFocus);
}

void WheelBoard::setDrawing(WheelDrawing drawing) {
    drawing_ = std::move(drawing);
    update();
}

void WheelBoard::clear() {
    drawing_.reset();
    notice_.clear();
    substitutes_.clear();
    update();
}

void WheelBoard::setNotice(const QString& notice) {
    notice_ = notice;
    update();
}

void WheelBoard::setSubstitutes(const QStringList& lines) {
    substitutes_ = lines;
    update();
}

void WheelBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (drawing_) paintWheel(p, *drawing_);
    if (!notice_.isEmpty()) paintNotice(p, rect(), notice_, 1.0);
    paintSubstitutes(p, rect(), substitutes_, 1.0);
}

}  // namespace rotamint::viewer
