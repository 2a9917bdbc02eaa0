#include "TobanView1Frame.h"

#include <QLabel>
#include <QListWidget>

#include "AppSetup.h"
#include "FramePanels.h"

namespace rotamint {

TFrame2::TFrame2(QWidget* parent) : QFrame(parent) {
    Panel21 = rowPanel(this, {592, 78});
    const QColor text = palette().color(QPalette::WindowText);
    const QColor face = palette().color(QPalette::Window);
    TV1P1 = bevelPanel(Panel21, "TV1P1", {4, 4, 337, 27}, 17, titleBarBackground(), titleBarText());
    TV1P2 = bevelPanel(Panel21, "TV1P2", {4, 32, 191, 41}, 19, face, text);
    TV1P3 = bevelPanel(Panel21, "TV1P3", {196, 32, 145, 41}, 19, face, text);
    TV1List = new QListWidget(Panel21);
    TV1List->setObjectName(QStringLiteral("TV1List"));
    TV1List->setGeometry(344, 3, 241, 71);
    TV1List->setFont(ui::japaneseFont(19));
    TV1List->setUniformItemSizes(true);
    TV1List->setSelectionMode(QAbstractItemView::NoSelection);
    TV1List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TV1List->setAccessibleName(QStringLiteral("メンバー"));
    QPalette pal = TV1List->palette();
    pal.setColor(QPalette::Base, tooltipBackground());
    TV1List->setPalette(pal);
}

QStringList TFrame2::memberNames() const {
    QStringList names;
    for (int i = 0; i < TV1List->count(); ++i) names << TV1List->item(i)->text();
    return names;
}

void TFrame2::showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members) {
    setPanelText(TV1P1, title);
    setPanelText(TV1P2, duty);
    setPanelText(TV1P3, team);
    if (memberNames() == members) return;
    TV1List->clear();
    TV1List->addItems(members);
}

}  // namespace rotamint
