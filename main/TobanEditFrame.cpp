/*
 * Builds the controls of one row frame, lays them out and reports what the user does in them. The
 * constructor makes the controls once; after that setRow() and showTexts() refill the same
 * controls whenever the frame is given a row. The signals and the event filter read row_ at the
 * moment they fire, so a reused frame reports its present row, and setRow() has to run before a
 * reported row means anything. Widths are worked out in layOut(), which runs at construction and
 * on each resize.
 */
#include "TobanEditFrame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "AppSetup.h"

namespace rotamint {

namespace {

// The parent owns the label. The object name is also the key by which a control can be found again
// with findChild().
QLabel* caption(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint, QRect place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setToolTip(hint);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect place) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(place);
    return e;
}

}  // namespace

// Every control gets a Qt parent inside this frame, so deleting the frame deletes them all.
TFrame1::TFrame1(QWidget* parent) : QFrame(parent) {
    resize(kWidth, kHeight);
    const QString swap = QStringLiteral("前後の順番入れ替え");
    SetteiBase = new QFrame(this);
    SetteiBase->setObjectName(QStringLiteral("SetteiBase"));
    SetteiBase->setGeometry(0, 0, kWidth, kHeight);
    SetteiBase->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SetteiBase->setAutoFillBackground(true);

    B1_ = new QFrame(SetteiBase);
    B1_->setObjectName(QStringLiteral("B1_"));
    // A provisional size: layOut() at the end of the constructor makes this panel kHalf wide.
    B1_->setGeometry(2, 2, 150, 73);
    // The two halves are as narrow as their controls allow; the member list gets the rest of the
    // frame's width, which grows with the window (layOut).
    GyoNum = caption(B1_, "GyoNum", QString(), {2, 2, 26, 22});
    GyoNum->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // With kHalf at 120 the caption is 44 wide and ends at 74; ▲ covers 76 to 96 and ▼ 98 to 118,
    // leaving gaps and a right margin of 2.
    TobPanel = caption(B1_, "TobPanel", QStringLiteral("当番名"), {30, 2, kHalf - 76, 22});
    TobPanel->setFont(ui::japaneseFont(13));
    TobanName = edit(B1_, "TobanName", {2, 27, kHalf - 4, 24});
    TobanUp = button(B1_, "TobanUp", QStringLiteral("▲"), swap, {kHalf - 44, 2, 20, 22});
    TobanDown = button(B1_, "TobanDown", QStringLiteral("▼"), swap, {kHalf - 22, 2, 20, 22});

    B2_ = new QFrame(SetteiBase);
    B2_->setObjectName(QStringLiteral("B2_"));
    HanPanel = caption(B2_, "HanPanel", QStringLiteral("班名"), {2, 2, kHalf - 48, 22});
    HanName = edit(B2_, "HanName", {2, 27, kHalf - 4, 24});
    HanUp = button(B2_, "HanUp", QStringLiteral("▲"), swap, {kHalf - 44, 2, 20, 22});
    HanDown = button(B2_, "HanDown", QStringLiteral("▼"), swap, {kHalf - 22, 2, 20, 22});
    const QFont small = ui::japaneseFont(12);
    Panel1 = caption(B2_, "Panel1", QStringLiteral("メンバー"), {2, 53, 52, 19});
    Panel1->setFont(small);
    MemAdd = button(B2_, "MemAdd", QStringLiteral("追加"), QStringLiteral("メンバーを追加"), {56, 53, 32, 19});
    MemDel = button(B2_, "MemDel", QStringLiteral("除外"), QStringLiteral("メンバーを除外"), {90, 53, kHalf - 92, 19});
    MemAdd->setFont(small);
    MemDel->setFont(small);
    HanMemList = new QListWidget(B2_);
    HanMemList->setObjectName(QStringLiteral("HanMemList"));
    HanMemList->setSelectionMode(QAbstractItemView::SingleSelection);
    HanMemList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    HanMemList->setTextElideMode(Qt::ElideRight);
    HanMemList->setFont(ui::japaneseFont(13));
    // The resize() at the top came before the children existed, and Qt holds back a hidden
    // widget's resize event until it is shown, so the first placing is done here.
    layOut();

    // Focus and keys go to the controls, not to the frame around them, so each control that can
    // take them is watched.
    for (QWidget* w : std::initializer_list<QWidget*>{TobanName, TobanUp, TobanDown, HanName, HanUp, HanDown, MemAdd,
                                                      MemDel, HanMemList})
        w->installEventFilter(this);
    // textEdited fires for the user's changes only, not for setText(), so filling a frame in
    // showTexts() does not come back as an edit.
    connect(TobanName, &QLineEdit::textEdited, this, [this] { emit dutyEdited(row_); });
    connect(HanName, &QLineEdit::textEdited, this, [this] { emit teamEdited(row_); });
    connect(TobanUp, &QPushButton::clicked, this, [this] { emit dutyUp(row_); });
    connect(TobanDown, &QPushButton::clicked, this, [this] { emit dutyDown(row_); });
    connect(HanUp, &QPushButton::clicked, this, [this] { emit teamUp(row_); });
    connect(HanDown, &QPushButton::clicked, this, [this] { emit teamDown(row_); });
    connect(MemAdd, &QPushButton::clicked, this, [this] { emit memberAdd(row_); });
    connect(MemDel, &QPushButton::clicked, this, [this] { emit memberRemove(row_); });
}

void TFrame1::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    layOut();
}

// Only the member list's share varies. At the designed width of 395, B2_ is 269 wide and the list
// 146; B2_ must be sized first because the list's width is taken from it.
void TFrame1::layOut() {
    SetteiBase->setGeometry(0, 0, width(), kHeight);
    B1_->setGeometry(2, 2, kHalf, 73);
    B2_->setGeometry(kHalf + 4, 2, width() - kHalf - 6, 73);
    HanMemList->setGeometry(kHalf + 1, 2, B2_->width() - kHalf - 3, 70);
}

// Watches without consuming: the event goes on to the control. A key press is seen before the box
// has handled it, so the box still holds the old text then; the release finds the new one.
bool TFrame1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            emit entered(row_);
            // Not for a click: scrolling under the mouse would move the button away before the
            // button is released, and the click would be lost.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) emit enteredByKey(row_);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* k = static_cast<QKeyEvent*>(event);
            // Enter makes the row current from any watched control, while the key signals below
            // come from the two name boxes only.
            if (event->type() == QEvent::KeyPress && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
                emit entered(row_);
            if (watched == TobanName) emit dutyKey(row_);
            else if (watched == HanName) emit teamKey(row_);
            break;
        }
        default: break;
    }
    return QFrame::eventFilter(watched, event);
}

// Rows count from 0 and are shown from 1. In a group of one row, row 0 is both first and last, so
// all four ▲▼ buttons are disabled.
void TFrame1::setRow(int row, int rowCount) {
    row_ = row;
    const QString n = QString::number(row + 1);
    GyoNum->setText(n);
    GyoNum->setAccessibleName(QStringLiteral("行 %1").arg(n));
    // The captions repeat in every frame; the names tell a screen reader whose row it is.
    TobanName->setAccessibleName(QStringLiteral("当番名 %1").arg(n));
    HanName->setAccessibleName(QStringLiteral("班名 %1").arg(n));
    HanMemList->setAccessibleName(QStringLiteral("メンバー %1").arg(n));
    const bool first = row == 0;
    const bool last = row >= rowCount - 1;
    TobanUp->setEnabled(!first);
    HanUp->setEnabled(!first);
    TobanDown->setEnabled(!last);
    HanDown->setEnabled(!last);
    MemAdd->setProperty("Tag", row);
    MemDel->setProperty("Tag", row);
}

void TFrame1::showTexts(const QString& duty, const QString& team, const QStringList& members) {
    // A box not being typed in shows a long name from its beginning.
    for (auto [box, text] : {std::pair{TobanName, &duty}, std::pair{HanName, &team}}) {
        // setText() would move the caret to the end and drop the box's own undo steps, even for an
        // equal text.
        if (box->text() == *text) continue;
        box->setText(*text);
        if (!box->hasFocus()) box->setCursorPosition(0);
    }
    // Refilling clears the selection, so an unchanged list is left alone and the selected member
    // stays selected.
    if (memberLines() == members) return;
    HanMemList->clear();
    HanMemList->addItems(members);
    // A name longer than the list is wide is cut with an ellipsis on screen; its item tells it
    // whole, to the mouse and to a screen reader.
    for (int i = 0; i < HanMemList->count(); ++i) {
        HanMemList->item(i)->setToolTip(members[i]);
        HanMemList->item(i)->setData(Qt::AccessibleTextRole, members[i]);
    }
}

QStringList TFrame1::memberLines() const {
    QStringList lines;
    for (int i = 0; i < HanMemList->count(); ++i) lines << HanMemList->item(i)->text();
    return lines;
}

std::vector<QWidget*> TFrame1::tabStops() const {
    return {TobanName, HanName, TobanUp, TobanDown, HanUp, HanDown, MemAdd, MemDel, HanMemList};
}

// Goes by the selection, not the list's current item, which can exist without being selected.
int TFrame1::selectedMember() const {
    const auto items = HanMemList->selectedItems();
    return items.isEmpty() ? -1 : HanMemList->row(items.first());
}

}  // namespace rotamint
