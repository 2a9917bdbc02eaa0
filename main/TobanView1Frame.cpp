#include "TobanView1Frame.h"

#include <QLabel>

#include "AppSetup.h"
#include "FramePanels.h"
#include "NameList.h"

namespace rotamint {

TFrame2::TFrame2(QWidget* parent) : QFrame(parent) {
    Panel21 = rowPanel(this, {592, 78});
    const QColor text = palette().color(QPalette::WindowText);
    const QColor face = palette().color(QPalette::Window);
    TV1P1 = bevelPanel(Panel21, "TV1P1", {4, 4, 337, 27}, 17, titleBarBackground(), titleBarText());
    TV1P2 = bevelPanel(Panel21, "TV1P2", {4, 32, 191, 41}, 19, face, text);
    TV1P3 = bevelPanel(Panel21, "TV1P3", {196, 32, 145, 41}, 19, face, text);
    TV1List = new NameList(Panel21);
    TV1List->setObjectName(QStringLiteral("TV1List"));
    TV1List->setGeometry(344, 3, 241, 71);
    TV1List->setFont(ui::japaneseFont(19));
    QPalette pal = TV1List->palette();
    pal.setColor(QPalette::Base, tooltipBackground());
    TV1List->setPalette(pal);
}

void TFrame2::showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members) {
    setPanelText(TV1P1, title);
    setPanelText(TV1P2, duty);
    setPanelText(TV1P3, team);
    TV1List->setNames(members);
}

}  // namespace rotamint
