#include "FramePanels.h"

#include "AppSetup.h"

namespace rotamint {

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
    // A fixed size tells Qt a new text cannot change the layout, so setText posts no layout
    // request: with thousands of rows those requests cost more than the texts.
    p->setFixedSize(geometry.size());
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setFont(ui::japaneseFont(fontPixels, true));
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    p->setPalette(pal);
    p->setAutoFillBackground(true);
    return p;
}

void setPanelText(QLabel* panel, const QString& text) {
    if (panel->text() == text) return;
    panel->setText(text);
    panel->setAccessibleName(text);
}

}  // namespace rotamint
