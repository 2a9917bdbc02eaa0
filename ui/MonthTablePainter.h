#pragma once
// Paints month duty tables (views/MonthTable.h) on A4 pages: a heading with the group's title,
// the month and the day it was made, a line per day, the teams of a period in one cell from the
// line where the teams change, holidays shaded. Shared by the main window (print preview, PDF)
// and rotamint-print (the command line's PDF).
//
//   MonthTablePrint print(tables);                  // lays the pages out in the window's font
//   print.setUp(printer);                          // A4, margins, portrait or landscape
//   print.paint(printer);                          // false when the device would not paint
//   QByteArray bytes = print.pdf();                // or the whole document as a PDF
#include <QByteArray>
#include <QPageLayout>
#include <vector>

#include "views/MonthTable.h"

class QPagedPaintDevice;
class QPainter;

namespace rotamint::ui {

class MonthTablePrint {
public:
    explicit MonthTablePrint(std::vector<MonthTable> tables);

    // Portrait when every table's columns fit the width of a portrait page, else landscape.
    QPageLayout::Orientation orientation() const;
    // A4, 10 mm margins, the orientation above.
    void setUp(QPagedPaintDevice& device) const;
    // Every table from a new page; a table too tall or too wide for one page goes on over several
    // (the heading, the header row and the date column repeat). false when painting failed.
    bool paint(QPagedPaintDevice& device) const;
    // The same onto a painter already begun on the device (the print preview's own painter).
    void paint(QPainter& painter, QPagedPaintDevice& device) const;
    // The tables as a PDF document (600 dpi, titled by the first table's heading); empty when
    // nothing could be drawn.
    QByteArray pdf() const;

    const std::vector<MonthTable>& tables() const { return tables_; }

private:
    struct Page;
    std::vector<Page> pages(QPagedPaintDevice& device) const;
    std::vector<MonthTable> tables_;
};

}  // namespace rotamint::ui
