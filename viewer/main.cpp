// rotamint-viewer: the duty wheel of one group on one date, read from ./TobanData.
#include <QApplication>
#include <QIcon>

#include "AppSetup.h"
#include "MessageBoxes.h"
#include "Viewer_main.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RotamintViewer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("rotamint-viewer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/rotamint-viewer.png")));
    rotamint::ui::setupApplication(app);

    if (!rotamint::ui::cp932Ready()) return 1;

    rotamint::ui::QtMessageBoxes boxes;
    rotamint::TLumo_main Lumo_main(boxes);
    boxes.setParent(&Lumo_main);
    return Lumo_main.run();
}
