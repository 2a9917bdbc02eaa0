/*
 * Lays out three text panels and a member list at fixed places, fills them through showRow() and
 * turns right clicks and menu keys on the list into memberMenuRequested(). The signal carries just
 * a line number and a screen point; the main window works out from the frame which row, and so
 * which group and team, it belongs to. A frame can be filled again for another row or date, so
 * showRow() has to replace what the last call left.
 */
#include "TobanView1Frame.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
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
    // Even without selection the list keeps a current item, which is the line the keyboard menu is
    // about.
    TV1List->setSelectionMode(QAbstractItemView::NoSelection);
    TV1List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TV1List->setAccessibleName(QStringLiteral("メンバー"));
    QPalette pal = TV1List->palette();
    pal.setColor(QPalette::Base, tooltipBackground());
    TV1List->setPalette(pal);
    // Both are watched because Qt sends mouse events to the viewport and key presses to the list
    // itself.
    TV1List->installEventFilter(this);
    TV1List->viewport()->installEventFilter(this);
}

bool TFrame2::eventFilter(QObject* watched, QEvent* e) {
    auto request = [this](QListWidgetItem* item, QPoint global) {
        if (item == nullptr) return false;
        emit memberMenuRequested(TV1List->row(item), global);
        return true;
    };
    // With no current item the point is meaningless, but request() then returns before using it.
    auto atCurrent = [this] {
        QListWidgetItem* item = TV1List->currentItem();
        const QRect r = item ? TV1List->visualItemRect(item) : QRect();
        return TV1List->viewport()->mapToGlobal(r.center());
    };
    if (e->type() == QEvent::ContextMenu) {
        auto* c = static_cast<QContextMenuEvent*>(e);
        if (c->reason() == QContextMenuEvent::Mouse && watched == TV1List->viewport()) {
            QListWidgetItem* item = TV1List->itemAt(c->pos());
            if (item) TV1List->setCurrentItem(item);
            request(item, c->globalPos());
        } else {
            request(TV1List->currentItem(), atCurrent());
        }
        // Consumed even when no line was hit; otherwise the event could go on to the scroll box,
        // which has a context menu of its own with the print commands.
        return true;
    }
    if (e->type() == QEvent::KeyPress && watched == TV1List) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift+F10 opens the context menu on desktops, as the Menu key does (which some
        // platforms also turn into a context-menu event: the window opens one menu at a time).
        if ((k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier) || k->key() == Qt::Key_Menu)
            return request(TV1List->currentItem(), atCurrent());
    }
    return QFrame::eventFilter(watched, e);
}

QStringList TFrame2::memberNames() const {
    QStringList names;
    for (int i = 0; i < TV1List->count(); ++i) names << TV1List->item(i)->text();
    return names;
}

void TFrame2::showRow(const QString& title, const QString& duty, const QString& team, const QStringList& members,
                      const QList<Covered>& covered) {
    setPanelText(TV1P1, title);
    setPanelText(TV1P2, duty);
    setPanelText(TV1P3, team);
    // A covered line reads "B（代理：A）", so equal texts mean equal marks.
    if (memberNames() == members) return;
    // Reached only when the texts differ, so an unchanged list keeps its current item. Clearing
    // drops the old items with their colours and tooltips, and just the covered lines are marked
    // again.
    TV1List->clear();
    TV1List->addItems(members);
    for (const Covered& c : covered) {
        QListWidgetItem* item = TV1List->item(c.position);
        // item() gives null for a position outside the list, and such a mark is skipped.
        if (item == nullptr) continue;
        item->setForeground(substituteColour());
        item->setBackground(substituteBackground());
        item->setData(Qt::AccessibleTextRole, c.spoken);
        item->setToolTip(c.spoken);
    }
}

}  // namespace rotamint
