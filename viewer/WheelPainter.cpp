/*
 * Draws a laid-out wheel, its boxes of words and a caption through whatever painter the caller has
 * begun. paintSheet composes a page: it has wheelGeometry lay the wheel out for the page's size,
 * with text widths from measureOn, then paints wheel, notice and substitutes, later ones on top,
 * and the caption in a band below. Coordinates are used as they come; penScale widens strokes
 * only. Metrics are taken for the painter's device, so that measured and drawn text agree.
 */
#include "WheelPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "AppSetup.h"
#include "UiText.h"

namespace rotamint::viewer {

namespace {

QColor qcolor(WheelColor c) { return QColor(c.r, c.g, c.b); }

// Pixel size per pixel of cell height. Qt sizes a font by its em; the wheel's sizes are cell
// heights with the internal leading included, as the design gives them.
double emPerCell() {
    // Measured once, on first use, and kept for the run. If 1000 px of em gave a cell of 1250, the
    // ratio would be 0.8 and a cell height of 20 would need a 16 px font.
    static const double ratio = [] {
        QFont probe = ui::japaneseFont(1000);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        return cell > 0 ? 1000.0 / cell : 1.0;
    }();
    return ratio;
}

void paintCircle(QPainter& p, const WheelCircle& c, double penScale) {
    const double side = std::min(c.width, c.height);
    const double pen = c.penWidth * penScale;
    const double inset = pen / 2.0;  // keeps the stroke inside the box
    // The largest circle that fits, centred in its box: 100 x 80 with a pen of 2 gives side 80 and
    // inset 1, so an ellipse 78 across, starting 11 from the left and 1 from the top.
    const QRectF box(c.left + (c.width - side) / 2.0 + inset, c.top + (c.height - side) / 2.0 + inset,
                     side - 2 * inset, side - 2 * inset);
    p.setPen(QPen(qcolor(c.outline), pen));
    p.setBrush(c.filled ? QBrush(qcolor(c.fill)) : QBrush(Qt::NoBrush));
    p.drawEllipse(box);
}

void paintText(QPainter& p, const WheelText& t) {
    if (t.text.empty() || t.fontHeight < 1) return;
    const QFont font = wheelFont(t.fontHeight);
    const QFontMetricsF fm(font, p.device());
    // Without save and restore the shift and turn of one text would carry over to the next.
    p.save();
    p.translate(t.x, t.y);
    p.rotate(-t.rotation / 10.0);  // tenths of a degree counterclockwise; Qt turns clockwise
    p.setFont(font);
    p.setPen(qcolor(t.color));
    p.drawText(QPointF(0, fm.ascent()), ui::fromSj(t.text));  // the reference corner is the cell's top left
    p.restore();
}

}  // namespace

QFont wheelFont(int cellHeight) {
    // Layout (measureOn) and drawing (paintText) both take their font here; a setting changed for
    // only one of them would make the measured widths wrong.
    QFont f = ui::japaneseFont(std::max(1, static_cast<int>(std::lround(cellHeight * emPerCell()))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

WheelTextWidth measureOn(const QPaintDevice* device) {
    // The returned function keeps the bare device pointer, so the device must outlive it. Heights
    // below 1 measure 0, matching paintText, which skips such texts.
    return [device](const std::string& text, int fontHeight) {
        if (fontHeight < 1) return 0;
        const QFontMetricsF fm(wheelFont(fontHeight), const_cast<QPaintDevice*>(device));
        return static_cast<int>(std::lround(fm.horizontalAdvance(ui::fromSj(text))));
    };
}

void paintWheel(QPainter& p, const WheelDrawing& d, double penScale) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBackgroundMode(Qt::TransparentMode);
    for (const auto& item : d.items) {
        if (const auto* line = std::get_if<WheelLine>(&item)) {
            // A pen of 1 at penScale 3.125 is 3.125 wide, rounds to the odd 3 and is shifted by
            // 0.5; a width of 2 stays put.
            const double width = line->penWidth * penScale;
            // A thin antialiased line on whole coordinates smears over two pixel columns; half a
            // pixel over, it covers the pixels an aliased line would.
            const double shift = std::fmod(std::round(width), 2.0) == 1.0 ? 0.5 : 0.0;
            p.setPen(QPen(qcolor(line->color), width));
            p.drawLine(QPointF(line->x1 + shift, line->y1 + shift), QPointF(line->x2 + shift, line->y2 + shift));
        } else {
            paintText(p, std::get<WheelText>(item));
        }
    }
    // The circles come after all lines and texts, the hub last, so a filled one covers what lies
    // beneath it.
    paintCircle(p, d.rim, penScale);
    paintCircle(p, d.hub, penScale);
    p.restore();
}

void paintNotice(QPainter& p, QRect area, const QString& notice, double scale) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Readable at any window size, but never wider than the area.
    const int px = std::max(12, static_cast<int>(std::lround(std::min(area.width(), area.height()) / 28.0)));
    p.setFont(ui::japaneseFont(px));
    const QFontMetrics fm(p.font(), p.device());
    const int pad = std::max(1, px / 2);
    // Wrapping four pads short of the area while the box adds back two leaves a pad free on each
    // side: 800 x 560 gives px 20, pad 10, text up to 760 and a box up to 780.
    const QRect text = fm.boundingRect(QRect(0, 0, std::max(1, area.width() - 4 * pad), area.height()),
                                       Qt::AlignCenter | Qt::TextWordWrap, notice);
    QRect box(0, 0, text.width() + 2 * pad, text.height() + 2 * pad);
    box.moveCenter(area.center());
    p.setPen(QPen(QColor(128, 128, 128), std::max(1.0, scale)));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, notice);
    p.restore();
}

void paintSubstitutes(QPainter& p, QRect area, const QStringList& lines, double scale) {
    if (lines.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const int px = std::max(11, static_cast<int>(std::lround(std::min(area.width(), area.height()) / 40.0)));
    p.setFont(ui::japaneseFont(px));
    const QFontMetrics fm(p.font(), p.device());
    const int pad = std::max(1, px / 2);
    const QString text = QStringLiteral("この日の代理\n") + lines.join(QLatin1Char('\n'));
    // At most half the area's width; longer lines wrap rather than run over the wheel.
    const QRect bound = fm.boundingRect(QRect(0, 0, std::max(1, area.width() / 2 - 2 * pad), area.height()),
                                        Qt::AlignLeft | Qt::TextWordWrap, text);
    QRect box(0, 0, bound.width() + 2 * pad, bound.height() + 2 * pad);
    // Anchored one pad in from the bottom left corner, so more lines make the box grow upward.
    box.moveBottomLeft(area.bottomLeft() + QPoint(pad, -pad));
    p.setPen(QPen(QColor(128, 128, 128), std::max(1.0, scale)));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(Qt::black);
    // Taking the pads off again gives back the measured size, so the lines break where
    // boundingRect broke them.
    p.drawText(box.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::TextWordWrap, text);
    p.restore();
}

void paintSheet(QPainter& p, QSize size, int rowCount, const WheelRows& rows,
                const std::array<std::string, kMemberSlots>& memTable, const QString& caption,
                const QString& notice, const QStringList& substitutes) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // A height of 1200 leaves 1100 for the wheel and a band of 100, with the caption at 45 px.
    const int band = std::max(1, size.height() / 12);
    const int wheelHeight = size.height() - band;
    const WheelDrawing d = wheelGeometry(size.width(), wheelHeight, rowCount, rows, memTable, measureOn(p.device()));
    // The screen's pens are about 1/96 inch wide; keep that width on paper.
    const double penScale = std::max(1.0, p.device()->logicalDpiX() / 96.0);
    paintWheel(p, d, penScale);
    if (!notice.isEmpty()) paintNotice(p, QRect(0, 0, size.width(), wheelHeight), notice, penScale);
    paintSubstitutes(p, QRect(0, 0, size.width(), wheelHeight), substitutes, penScale);
    p.save();
    QFont font = ui::japaneseFont(std::max(1, band * 9 / 20));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, wheelHeight, size.width(), band), Qt::AlignHCenter | Qt::AlignTop, caption);
    p.restore();
}

}  // namespace rotamint::viewer
