#include "FramePanels.h"

#include <QFontMetrics>

#include "AppSetup.h"

namespace rotamint {

namespace {
constexpr int kSmallestPixels = 10;
constexpr const char* kBaseFont = "rotamintBaseFont";
}  // namespace

QFrame* rowPanel(QFrame* frame, QSize frameSize) {
    frame->resize(frameSize);
    auto* panel = new QFrame(frame);
    panel->setObjectName(QStringLiteral("Panel21"));
    panel->setGeometry(1, 1, frameSize.width() - 3, frameSize.height() - 1);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QLabel* bevelPanel(QWidget* parent, const char* name, QRect geometry, int fontPixels, QColor background,
                   QColor text) {
    auto* p = new QLabel(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(geometry);
    // A fixed size tells Qt a new text cannot change the layout, so setText posts no layout request.
    p->setFixedSize(geometry.size());
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    setPanelBaseFont(p, ui::japaneseFont(fontPixels, true));
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    return p;
}

void setPanelBaseFont(QLabel* panel, const QFont& font) {
    panel->setProperty(kBaseFont, font);
    panel->setFont(font);
}

void setPanelText(QLabel* panel, const QString& text, bool force) {
    if (!force && panel->text() == text) return;
    QFont font = panel->property(kBaseFont).value<QFont>();
    const int room = panel->contentsRect().width() - 4;
    bool wrap = false;
    // No character of these faces is wider than its em: a text of few enough characters fits
    // without being measured (measuring costs more than the rest of a row).
    const bool surelyFits = font.pixelSize() > 0 && text.size() * font.pixelSize() <= room;
    while (!surelyFits && QFontMetrics(font).horizontalAdvance(text) > room) {
        if (font.pixelSize() <= kSmallestPixels) {
            wrap = true;
            break;
        }
        font.setPixelSize(font.pixelSize() - 1);
    }
    if (font != panel->font()) panel->setFont(font);
    panel->setWordWrap(wrap);
    panel->setText(text);
    panel->setAccessibleName(text);
}

}  // namespace rotamint
