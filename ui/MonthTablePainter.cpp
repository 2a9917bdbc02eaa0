#include "MonthTablePainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "AppSetup.h"
#include "UiText.h"

namespace rotamint::ui {
namespace {

// Sizes on paper, in millimetres and points: a table read from a step away on the wall.
constexpr double kMarginMm = 10;
constexpr double kPortraitWidthMm = 210 - 2 * kMarginMm;
constexpr double kPadMm = 1.2;
// Limits of a natural column width, padding included. pages may still stretch a column beyond the
// upper one to fill the sheet.
constexpr double kMinColumnMm = 18, kMaxColumnMm = 65;
constexpr double kMinLineMm = 4.6, kMaxLineMm = 9;
constexpr double kTitlePt = 16, kHeaderPt = 10.5, kBodyPt = 10, kNotePt = 8.5, kMinBodyPt = 5;

const QColor kHeaderFill(0xd9, 0xd9, 0xd9), kHolidayFill(0xe8, 0xe8, 0xe8), kGrid(0x9a, 0x9a, 0x9a),
    kQuiet(0x70, 0x70, 0x70), kHolidayText(0xa0, 0x00, 0x00);

size_t at(int i) { return static_cast<size_t>(i); }

// japaneseFont sets a size in pixels; the point size set here replaces it, so text keeps its size
// on paper whatever the device's resolution.
QFont font(double points, bool bold = false) {
    QFont f = japaneseFont(12, bold);
    f.setPointSizeF(points);
    return f;
}

// One cell's words: the team's name and its members, or a mark ("開始前", "範囲外").
struct CellText {
    QString team;
    QStringList members;
    QString mark;
};

CellText cellText(const MonthTable& t, const MonthLine& line, size_t c) {
    if (line.state != MonthLineState::Duty) return {{}, {}, fromSj(monthCellText(t, line, c))};
    const MonthTeam& team = t.teams[at(MonthTable::team(line, c))];
    CellText out;
    out.team = fromSj(team.name);
    for (const std::string& m : monthCellMembers(t, line, c)) out.members << fromSj(m);
    return out;
}

const QString kColon = QStringLiteral("："), kComma = QStringLiteral("、");

// The members packed into at most `lines` lines of the width, name by name; empty when they do
// not fit.
QStringList packMembers(const QStringList& members, const QFontMetricsF& fm, double width, int lines) {
    // Packs greedily: where two names fit a line, four names A to D give "A、B、" and "C、D", and
    // with only one line allowed the result is empty. No members also give an empty list, so a
    // caller cannot tell the two cases apart.
    QStringList out;
    QString current;
    for (const QString& m : members) {
        const QString joined = current.isEmpty() ? m : current + kComma + m;
        if (fm.horizontalAdvance(joined) <= width) {
            current = joined;
            continue;
        }
        if (current.isEmpty()) return {};  // one name alone is too wide
        out << current + kComma;
        current = m;
        if (fm.horizontalAdvance(current) > width) return {};
    }
    if (!current.isEmpty()) out << current;
    if (out.size() > lines) return {};
    return out;
}

// The width a cell of `lines` day lines wants: one line of team and members, or the team over
// lines of members.
double wantedWidth(const CellText& cell, int lines, const QFontMetricsF& body, const QFontMetricsF& bold) {
    if (!cell.mark.isEmpty()) return body.horizontalAdvance(cell.mark);
    const double team = bold.horizontalAdvance(cell.team);
    const double oneLine = team + (cell.members.isEmpty() ? 0 : body.horizontalAdvance(kColon + cell.members.join(kComma)));
    if (lines <= 1 || cell.members.isEmpty()) return oneLine;
    // The first line is the team's and the rest share the members by count: 5 members in 3 lines
    // give ceil(5 / 2) = 3 per line, so groups of 3 and 2.
    const int perLine = static_cast<int>(std::ceil(static_cast<double>(cell.members.size()) / (lines - 1)));
    double widest = team;
    for (qsizetype i = 0; i < cell.members.size(); i += perLine)
        widest = std::max(widest, body.horizontalAdvance(cell.members.mid(i, perLine).join(kComma)));
    return cell.team.isEmpty() ? std::min(oneLine, widest) : widest;
}

// The spans of lines that share their cells: from a period's first line to the next's, cut
// also where the substitutes of a day differ from the day before.
std::vector<std::pair<int, int>> spans(const MonthTable& t, int first, int last) {
    std::vector<std::pair<int, int>> out;
    for (int i = first; i < last; ++i)
        if (i == first || t.lines[at(i)].periodStart || t.lines[at(i)].substitutes != t.lines[at(i - 1)].substitutes)
            out.push_back({i, i + 1});
        else
            out.back().second = i + 1;
    return out;
}

}  // namespace

// One sheet: a block of a table's columns crossed with a block of its lines. The layout of all
// sheets is settled before the first is drawn, which is how a page knows its count.
struct MonthTablePrint::Page {
    int table = 0;
    int firstColumn = 0, lastColumn = 0;  // columns [first, last)
    int firstLine = 0, lastLine = 0;      // lines [first, last)
    int number = 1, count = 1;            // of the table's pages
    double dateWidth = 0, lineHeight = 0, headerHeight = 0, headingHeight = 0;
    std::vector<double> widths;  // of the page's columns
};

MonthTablePrint::MonthTablePrint(std::vector<MonthTable> tables) : tables_(std::move(tables)) {}

namespace {

// Natural widths in device pixels: the date column, then one per duty column.
struct Widths {
    double date = 0;
    std::vector<double> columns;
};

// A column asks for the widest of its duty name on one line and its cells, one per span, as the
// lines of a span share a cell. Padding is added before the clamp, so the 18 to 65 mm include it.
Widths naturalWidths(const MonthTable& t, const QPaintDevice* device) {
    const double mm = device->logicalDpiX() / 25.4;
    const QFontMetricsF body(font(kBodyPt), device), bold(font(kBodyPt, true), device),
        header(font(kHeaderPt, true), device);
    Widths w;
    w.date = body.horizontalAdvance(QStringLiteral("00/00 (水)")) + 2 * kPadMm * mm;
    const auto sp = spans(t, 0, static_cast<int>(t.lines.size()));
    for (size_t c = 0; c < t.columns.size(); ++c) {
        double want = header.horizontalAdvance(fromSj(t.columns[c].duty));
        for (const auto& [first, last] : sp)
            want = std::max(want, wantedWidth(cellText(t, t.lines[at(first)], c), last - first, body, bold));
        w.columns.push_back(std::clamp(want + 2 * kPadMm * mm, kMinColumnMm * mm, kMaxColumnMm * mm));
    }
    return w;
}

double sum(const std::vector<double>& v, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += v[i];
    return s;
}

}  // namespace

QPageLayout::Orientation MonthTablePrint::orientation() const {
    // Measured at a printer's resolution, where the text widths are those of the page.
    QImage probe(8, 8, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(600 / 0.0254));
    probe.setDotsPerMeterY(qRound(600 / 0.0254));
    const double mm = probe.logicalDpiX() / 25.4;
    // One layout serves the whole print, so a single table wider than 190 mm turns all pages to
    // landscape. Ten duty columns at their narrowest take 180 mm before the date column is
    // counted.
    for (const MonthTable& t : tables_) {
        const Widths w = naturalWidths(t, &probe);
        if (w.date + sum(w.columns, 0, w.columns.size()) > kPortraitWidthMm * mm) return QPageLayout::Landscape;
    }
    return QPageLayout::Portrait;
}

void MonthTablePrint::setUp(QPagedPaintDevice& device) const {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation(),
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

// Each table starts on a new page. The order of steps matters: column widths must be final before
// the header is measured, since duty names wrap within them, and the header height must be known
// before the day lines share the rest.
std::vector<MonthTablePrint::Page> MonthTablePrint::pages(QPagedPaintDevice& device) const {
    std::vector<Page> out;
    const double mm = device.logicalDpiX() / 25.4;
    const double width = device.width(), height = device.height();
    for (size_t ti = 0; ti < tables_.size(); ++ti) {
        const MonthTable& t = tables_[ti];
        const Widths w = naturalWidths(t, &device);
        // Columns in chunks that fit the width; a table that fits is spread over the whole width,
        // one that does not is narrowed down to the narrowest columns before it is split.
        std::vector<std::pair<size_t, size_t>> chunks;
        std::vector<double> widths = w.columns;
        const double room = width - w.date;
        const size_t n = widths.size();
        const double natural = sum(widths, 0, n);
        if (natural > room && kMinColumnMm * mm * static_cast<double>(n) <= room) {
            // Narrow every column by the same share of what it has above the narrowest width.
            const double spare = natural - kMinColumnMm * mm * static_cast<double>(n);
            // With 160 mm of room and columns of 65, 65, 40 and 30 mm (200 in all, 72 at the
            // narrowest), k = (160 - 72) / (200 - 72) = 0.6875; the widths become about 50.3,
            // 50.3, 33.1 and 26.3, together 160.
            const double k = spare > 0 ? (room - kMinColumnMm * mm * static_cast<double>(n)) / spare : 0;
            for (double& x : widths) x = kMinColumnMm * mm + (x - kMinColumnMm * mm) * k;
        }
        // Takes at least one column per chunk, even one wider than the room, so the loop always
        // moves on.
        for (size_t c = 0; c < n;) {
            size_t e = c + 1;
            while (e < n && sum(widths, c, e + 1) <= room) ++e;
            chunks.push_back({c, e});
            c = e;
        }
        // A table without duty columns still gets its pages, with the dates only.
        if (chunks.empty()) chunks.push_back({0, 0});
        for (auto& [c0, c1] : chunks) {
            const double used = sum(widths, c0, c1);
            if (used > 0 && used < room)
                for (size_t c = c0; c < c1; ++c) widths[c] *= room / used;
        }

        // Heights: the heading (title, then the notes), the header row, then the day lines.
        const QFontMetricsF title(font(kTitlePt, true), &device), note(font(kNotePt), &device),
            header(font(kHeaderPt, true), &device);
        const auto notes = monthTableNotes(t);
        // paint steps through the title and notes by the same heights, and the 3 mm are the gap
        // above the table; change both together.
        const double headingHeight = title.height() + static_cast<double>(notes.size()) * note.height() + 3 * mm;
        double headerHeight = header.height() + 2 * kPadMm * mm;
        // The tallest wrapped duty name of the whole table counts, not just of one page's columns,
        // so the header is equally high on all its pages.
        for (size_t c = 0; c < n; ++c) {
            const QRectF r = header.boundingRect(QRectF(0, 0, widths[c] - 2 * kPadMm * mm, height),
                                                 Qt::AlignCenter | Qt::TextWordWrap, fromSj(t.columns[c].duty));
            headerHeight = std::max(headerHeight, r.height() + 2 * kPadMm * mm);
        }
        const double roomForLines = std::max(height - headingHeight - headerHeight, kMinLineMm * mm);
        const int lineCount = static_cast<int>(t.lines.size());
        // The smallest line height decides how many lines a page takes, then those lines share the
        // room: 163 mm hold 35 lines of 4.6 mm, so 31 lines get about 5.26 mm each. For 15 lines
        // the share of 10.9 mm is cut to 9.
        const int perPage = std::max(1, static_cast<int>(roomForLines / (kMinLineMm * mm)));
        // At least 1, so a table without lines does not divide by zero. A shorter last page keeps
        // the line height of the full ones.
        const int onAPage = std::max(1, std::min(lineCount, perPage));
        const double lineHeight = std::min(kMaxLineMm * mm, roomForLines / onAPage);

        // Rounds up: 40 lines at 35 a page make (40 + 34) / 35 = 2 pages.
        const int linePages = std::max(1, (lineCount + perPage - 1) / perPage);
        const int count = linePages * static_cast<int>(chunks.size());
        int number = 0;
        // The first chunk's lines are finished before the next chunk starts: two chunks of two
        // line pages each are numbered 1 to 4, and pages 1 and 2 hold the first chunk.
        for (const auto& [c0, c1] : chunks)
            for (int p = 0; p < linePages; ++p) {
                Page page;
                page.table = static_cast<int>(ti);
                page.firstColumn = static_cast<int>(c0);
                page.lastColumn = static_cast<int>(c1);
                page.firstLine = p * perPage;
                page.lastLine = std::min(lineCount, (p + 1) * perPage);
                page.number = ++number;
                page.count = count;
                page.dateWidth = w.date;
                page.lineHeight = lineHeight;
                page.headerHeight = headerHeight;
                page.headingHeight = headingHeight;
                page.widths.assign(widths.begin() + static_cast<std::ptrdiff_t>(c0),
                                   widths.begin() + static_cast<std::ptrdiff_t>(c1));
                out.push_back(std::move(page));
            }
    }
    return out;
}

QByteArray MonthTablePrint::pdf() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer has its own block so that it is gone before the buffer it writes into is
        // read.
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Rotamint"));
        if (!tables_.empty()) pdf.setTitle(fromSj(monthTableHeading(tables_.front())));
        // Set before painting, because text and lengths are measured at the device's resolution.
        pdf.setResolution(600);
        setUp(pdf);
        if (!paint(pdf)) return {};
    }
    return buffer.data();
}

bool MonthTablePrint::paint(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    paint(painter, device);
    return painter.end();
}

namespace {

// The cell's words in the rectangle: one line when they fit, else the team over its members;
// the font shrinks until they fit, and what still does not is cut with an ellipsis.
void paintCell(QPainter& p, const QRectF& r, const CellText& cell, const QPaintDevice* device) {
    if (!cell.mark.isEmpty()) {
        p.setFont(font(kBodyPt));
        p.setPen(kQuiet);
        p.drawText(r, Qt::AlignCenter, cell.mark);
        p.setPen(Qt::black);
        return;
    }
    // Tries 10 pt down to 5 pt in steps of 0.5. The loop needs no condition: at 5 pt last is true,
    // and one of the two branches below returns in any case.
    for (double pt = kBodyPt;; pt -= 0.5) {
        const QFont bodyFont = font(pt), boldFont = font(pt, true);
        const QFontMetricsF body(bodyFont, device), bold(boldFont, device);
        // Counted anew at each size: as the font shrinks, a cell with room for one line may gain a
        // second and change to the stacked form.
        const int lines = std::max(1, static_cast<int>(r.height() / body.height()));
        const QString rest = cell.members.isEmpty() ? QString() : (cell.team.isEmpty() ? QString() : kColon) +
                                                                      cell.members.join(kComma);
        const double oneLine = bold.horizontalAdvance(cell.team) + body.horizontalAdvance(rest);
        const bool last = pt - 0.5 < kMinBodyPt;
        // A cell of several lines puts the team over its members, so the cells of a page look
        // alike; a cell of one line keeps them on that line.
        const bool stacked = lines >= 2 && !cell.members.isEmpty() && !cell.team.isEmpty();
        // Also the way out for a one-line cell at the smallest size: the team is elided to the
        // full width, then the rest to what the team leaves.
        if ((!stacked && oneLine <= r.width()) || (lines == 1 && last)) {
            const double x = r.left();
            const double y = r.center().y() - body.height() / 2 + body.ascent();
            p.setFont(boldFont);
            const QString team = bold.elidedText(cell.team, Qt::ElideRight, r.width());
            p.drawText(QPointF(x, y), team);
            const double teamWidth = bold.horizontalAdvance(team);
            p.setFont(bodyFont);
            p.drawText(QPointF(x + teamWidth, y),
                       body.elidedText(rest, Qt::ElideRight, std::max(0.0, r.width() - teamWidth)));
            return;
        }
        const int memberLines = cell.team.isEmpty() ? lines : lines - 1;
        // An empty result means that the members do not fit, or that there are none or no line for
        // them; unless this is the last size, the loop goes on to a smaller font.
        QStringList packed = memberLines > 0 ? packMembers(cell.members, body, r.width(), memberLines) : QStringList();
        if (!packed.isEmpty() || last) {
            if (packed.isEmpty()) {  // the smallest font and still too long: cut
                for (const QString& m : cell.members) packed << body.elidedText(m, Qt::ElideRight, r.width());
                while (packed.size() > std::max(memberLines, 1)) packed.removeLast();
            }
            const double total = (cell.team.isEmpty() ? 0 : 1) * body.height() + static_cast<double>(packed.size()) * body.height();
            double y = r.top() + std::max(0.0, (r.height() - total) / 2) + body.ascent();
            if (!cell.team.isEmpty()) {
                p.setFont(boldFont);
                p.drawText(QPointF(r.left(), y), bold.elidedText(cell.team, Qt::ElideRight, r.width()));
                y += body.height();
            }
            p.setFont(bodyFont);
            for (const QString& line : packed) {
                p.drawText(QPointF(r.left(), y), line);
                y += body.height();
            }
            return;
        }
    }
}

}  // namespace

void MonthTablePrint::paint(QPainter& p, QPagedPaintDevice& device) const {
    const double mm = device.logicalDpiX() / 25.4;
    const double pad = kPadMm * mm;
    const double width = device.width();
    const QPen thin(kGrid, 0.15 * mm), rule(Qt::black, 0.25 * mm), thick(Qt::black, 0.6 * mm);
    const auto all = pages(device);
    for (size_t pi = 0; pi < all.size(); ++pi) {
        const Page& pg = all[pi];
        const MonthTable& t = tables_[at(pg.table)];
        if (pi > 0) device.newPage();
        p.setRenderHint(QPainter::Antialiasing, true);

        // Heading: title on the left, the day it was made (and the page) on the right, notes under.
        const QFont titleFont = font(kTitlePt, true), noteFont = font(kNotePt);
        const QFontMetricsF title(titleFont, &device), note(noteFont, &device);
        p.setPen(Qt::black);
        p.setFont(noteFont);
        QString made = fromSj(monthTableMadeText(t));
        if (pg.count > 1) made += QStringLiteral("　（%1/%2）").arg(pg.number).arg(pg.count);
        const double madeWidth = note.horizontalAdvance(made);
        p.drawText(QPointF(width - madeWidth, title.ascent()), made);
        p.setFont(titleFont);
        p.drawText(QPointF(0, title.ascent()),
                   title.elidedText(fromSj(monthTableHeading(t)), Qt::ElideRight, width - madeWidth - 4 * mm));
        p.setFont(noteFont);
        double y = title.height();
        for (const std::string& n : monthTableNotes(t)) {
            p.drawText(QPointF(0, y + note.ascent()), note.elidedText(fromSj(n), Qt::ElideRight, width));
            y += note.height();
        }

        // Column edges.
        const double top = pg.headingHeight;
        std::vector<double> x{0, pg.dateWidth};
        for (const double w : pg.widths) x.push_back(x.back() + w);
        const double right = x.back();
        const double bodyTop = top + pg.headerHeight;
        const int lines = pg.lastLine - pg.firstLine;
        const double bottom = bodyTop + lines * pg.lineHeight;
        auto lineTop = [&](int i) { return bodyTop + (i - pg.firstLine) * pg.lineHeight; };

        // Header row.
        p.fillRect(QRectF(0, top, right, pg.headerHeight), kHeaderFill);
        p.setFont(font(kHeaderPt, true));
        p.drawText(QRectF(x[0], top, x[1] - x[0], pg.headerHeight), Qt::AlignCenter, QStringLiteral("日付"));
        for (int c = pg.firstColumn; c < pg.lastColumn; ++c) {
            const size_t k = at(c - pg.firstColumn) + 1;
            p.drawText(QRectF(x[k] + pad, top, x[k + 1] - x[k] - 2 * pad, pg.headerHeight),
                       Qt::AlignCenter | Qt::TextWordWrap, fromSj(t.columns[at(c)].duty));
        }

        // Day lines: holidays shaded, the date in the first column.
        const QFont bodyFont = font(kBodyPt);
        const QFontMetricsF body(bodyFont, &device);
        for (int i = pg.firstLine; i < pg.lastLine; ++i) {
            const MonthLine& line = t.lines[at(i)];
            const QRectF band(0, lineTop(i), right, pg.lineHeight);
            if (line.holiday) p.fillRect(band, kHolidayFill);
            p.setFont(bodyFont);
            p.setPen(line.holiday ? kHolidayText : (line.inCalendar ? QColor(Qt::black) : kQuiet));
            const QString day = fromSj(monthLineDayText(line)) + QStringLiteral(" (") + fromSj(monthLineWeekday(line)) +
                                QLatin1Char(')');
            p.drawText(band.adjusted(pad, 0, 0, 0).intersected(QRectF(0, band.top(), x[1] - pad, band.height())),
                       Qt::AlignVCenter | Qt::AlignLeft, day);
            if (i > pg.firstLine) {
                p.setPen(thin);
                p.drawLine(QPointF(0, band.top()), QPointF(x[1], band.top()));
            }
        }

        // The cells: one per span of lines with the same teams, a strong line where they change.
        p.setPen(Qt::black);
        for (const auto& [first, last] : spans(t, pg.firstLine, pg.lastLine)) {
            const double y0 = lineTop(first), y1 = lineTop(last);
            for (int c = pg.firstColumn; c < pg.lastColumn; ++c) {
                const size_t k = at(c - pg.firstColumn) + 1;
                const QRectF cellRect(x[k] + pad, y0 + pad / 2, x[k + 1] - x[k] - 2 * pad, y1 - y0 - pad);
                paintCell(p, cellRect, cellText(t, t.lines[at(first)], at(c)), &device);
            }
            if (first > pg.firstLine) {
                // A span after the first begins where the teams change (strong), or where a
                // substitute begins or ends within the period.
                p.setPen(t.lines[at(first)].periodStart ? thick : thin);
                p.drawLine(QPointF(0, y0), QPointF(right, y0));
                p.setPen(Qt::black);
            }
        }

        // Column rules and the frame.
        p.setPen(rule);
        for (size_t k = 1; k + 1 < x.size(); ++k) p.drawLine(QPointF(x[k], top), QPointF(x[k], bottom));
        p.drawLine(QPointF(0, bodyTop), QPointF(right, bodyTop));
        p.setPen(thick);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0, top, right, bottom - top));
    }
}

}  // namespace rotamint::ui
