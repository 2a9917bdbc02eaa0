#pragma once
// The look shared by the panels of the row frames: a label with a lowered bevel, its text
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
// A member serving in someone else's place (代理), and a member whose place someone else takes.
inline QColor substituteColour() { return QColor(0x00, 0x4C, 0xB8); }
inline QColor substituteBackground() { return QColor(0xDC, 0xEB, 0xFF); }
inline QColor awayColour() { return QColor(0x80, 0x50, 0x00); }

// Sets a panel's text and its accessible name together (only when the text changed, unless
// forced). A text too wide for the panel is drawn smaller, and wraps when even the smallest size
// is too wide: it never loses characters.
void setPanelText(QLabel* panel, const QString& text, bool force = false);
// The font a panel's text starts from before it is made smaller to fit.
void setPanelBaseFont(QLabel* panel, const QFont& font);

}  // namespace rotamint
