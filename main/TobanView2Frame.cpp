/*
 * Lays out two text panels and a mark panel, and lets showRow() fill them. The colour and font of
 * the mark panel depend on the look; look_ remembers the one last applied, so they are set again
 * only when it changes.
 */
#include "TobanView2Frame.h"

#include <QLabel>

#include "AppSetup.h"
#include "FramePanels.h"

namespace rotamint {

namespace {
constexpr int kMarkPixels = 35;
constexpr int kNotePixels = 17;
}  // namespace

TFrame3::TFrame3(QWidget* parent) : QFrame(parent) {
    Panel21 = rowPanel(this, {592, 51});
    const QColor text = palette().color(QPalette::WindowText);
    const QColor face = palette().color(QPalette::Window);
    TV2P1 = bevelPanel(Panel21, "TV2P1", {4, 4, 217, 41}, 17, titleBarBackground(), titleBarText());
    TV2P2 = bevelPanel(Panel21, "TV2P2", {224, 4, 205, 41}, 19, face, text);
    // Red at kMarkPixels has to match the initial look_, Mark: a first row with that look skips
    // the styling in showRow().
    TV2P3 = bevelPanel(Panel21, "TV2P3", {432, 4, 151, 41}, kMarkPixels, tooltipBackground(), Qt::red);
}

void TFrame3::showRow(const QString& title, const QString& duty, const QString& mark, MarkLook look, const QString& detail) {
    setPanelText(TV2P1, title);
    setPanelText(TV2P2, duty);
    if (look != look_) {
        look_ = look;
        QPalette pal = TV2P3->palette();
        const QColor colour = look == MarkLook::Note       ? QColor(Qt::darkGray)
                              : look == MarkLook::Covering ? substituteColour()
                              : look == MarkLook::Away     ? awayColour()
                                                           : QColor(Qt::red);
        pal.setColor(QPalette::WindowText, colour);
        TV2P3->setPalette(pal);
        setPanelBaseFont(TV2P3, ui::japaneseFont(look == MarkLook::Note ? kNotePixels : kMarkPixels, look != MarkLook::Note));
        setPanelText(TV2P3, mark, true);
    } else {
        setPanelText(TV2P3, mark);
    }
    // Set even when empty, so that a reused frame loses the tooltip of its former row.
    TV2P3->setToolTip(detail);
    // One arg() call fills both places in a single pass, so a "%2" inside the mark would stay as
    // text.
    if (!detail.isEmpty()) TV2P3->setAccessibleName(QStringLiteral("%1（%2）").arg(mark, detail));
}

}  // namespace rotamint
