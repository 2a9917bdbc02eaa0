#pragma once
// Paints the duty wheel's geometry with QPainter, on the window, a printer or a file, always at
// the device's own resolution: the geometry is computed for the device's size in its pixels.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "views/WheelGeometry.h"

class QPainter;
class QPaintDevice;

namespace rotamint::viewer {

// The wheel's face at a character cell height (ascent plus descent) in pixels, unhinted so that
// rotated text keeps the widths it was measured with.
QFont wheelFont(int cellHeight);
// Widths measured in the wheel's fonts on a device.
WheelTextWidth measureOn(const QPaintDevice* device);

// Spokes, ticks and texts, then the rim, then the hub (the wheel's layers, bottom to top).
// penScale widens the pens on fine devices (a printer's 1 px line is a hairline).
void paintWheel(QPainter& painter, const WheelDrawing& drawing, double penScale = 1.0);

// A notice in words centred in the area, on a white box with a thin frame so that it reads
// clearly over the spokes; scale widens the font and frame on fine devices.
void paintNotice(QPainter& painter, QRect area, const QString& notice, double scale);

// The day's substitutes under the heading "この日の代理", in a white framed box at the bottom
// left of the area, where a round wheel leaves room; nothing for no lines.
void paintSubstitutes(QPainter& painter, QRect area, const QStringList& lines, double scale);

// A page for the wall: the wheel over the upper part of a white page of the given size and a
// caption (group title and date) centred under it; a notice, when not empty, over the wheel.
void paintSheet(QPainter& painter, QSize size, int rowCount, const WheelRows& rows,
                const std::array<std::string, kMemberSlots>& memTable, const QString& caption,
                const QString& notice = QString(), const QStringList& substitutes = {});

}  // namespace rotamint::viewer
