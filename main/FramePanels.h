#pragma once
// The look shared by the panels of the view frames: a label with a lowered bevel, its text
// centred. A QLabel rather than a painted panel, so that screen readers read the text.
#include <QColor>
#include <QLabel>

namespace rotamint {

// The raised panel "Panel21" that fills a row frame (one pixel inside it) and holds its controls.
QFrame* rowPanel(QFrame* frame, QSize frameSize);

QLabel* bevelPanel(QWidget* parent, const char* name, QRect geometry, int fontPixels, QColor background,
                   QColor text);

// Colours of the classic desktop the windows were designed on.
inline QColor titleBarBackground() { return QColor(0x0A, 0x24, 0x6A); }
inline QColor titleBarText() { return Qt::white; }
inline QColor tooltipBackground() { return QColor(0xFF, 0xFF, 0xE1); }

// Sets a label's text and its accessible name together (only when it changed).
void setPanelText(QLabel* panel, const QString& text);

}  // namespace rotamint
