#include "EditorPageForm.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "OnEvent.h"

namespace rotamint {

void EditorPageForm::setupUi(const Names& names) {
    page = new QWidget;
    page->setObjectName(QLatin1String(names.page));
    auto* bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("SaveBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setGeometry(8, 369, 605, 33);  // a few pixels up: this tab bar is taller than the designed one
    auto button = [bar](const char* objectName, const char* text, int left) {
        auto* b = new QPushButton(text ? QString::fromUtf8(text) : QString(), bar);
        if (objectName) b->setObjectName(QLatin1String(objectName));
        b->setGeometry(left, 4, 141, 25);
        b->setEnabled(text != nullptr);
        return b;
    };
    save = button(names.save, names.saveCaption, 16);
    reload = button(names.reload, names.reloadCaption, 160);
    undo = button(names.undo, "元に戻す", 304);
    redo = button(names.redo, "やり直し", 448);
    marker = new QLabel(page);
    marker->setObjectName(QLatin1String(names.marker));
    marker->setGeometry(names.markerPlace);
    marker->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    marker->setAlignment(Qt::AlignCenter);
    QPalette pal = marker->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    marker->setPalette(pal);
    // The save bar keeps to the foot of the page, however tall the window is.
    QWidget* p = page;
    onResize(p, [p, bar] { bar->setGeometry(8, saveBarTop(p->height()), p->width() - 16, 33); });
}

}  // namespace rotamint
