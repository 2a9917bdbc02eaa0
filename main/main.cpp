// Rotamint: the duty-rotation window over the data folder ./TobanData.
#include <QApplication>
#include <QIcon>

#include "AppSetup.h"
#include "Toban.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rotamint"));
    QGuiApplication::setDesktopFileName(QStringLiteral("rotamint"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/rotamint-48.png")));
    rotamint::ui::setupApplication(app);
    // When cp932Ready reports false the process ends with status 1 before Tmain is constructed, so
    // no window appears and the event loop is never entered.
    if (!rotamint::ui::cp932Ready()) return 1;
    rotamint::Tmain window;
    window.show();
    return QApplication::exec();
}
