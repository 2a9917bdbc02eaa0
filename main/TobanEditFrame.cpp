#include "TobanEditFrame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace rotamint {

namespace {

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

TFrame1::TFrame1(QWidget* parent) : QFrame(parent) {
    resize(kWidth, kHeight);
    const QString swap = QStringLiteral("前後の順番入れ替え");
    SetteiBase = new QFrame(this);
    SetteiBase->setObjectName(QStringLiteral("SetteiBase"));
    SetteiBase->setGeometry(0, 0, kWidth, kHeight);
    SetteiBase->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SetteiBase->setAutoFillBackground(true);

    // Created in the order Tab walks them: duty name, its ▲▼, team name, its ▲▼, the members.
    B1_ = new QFrame(SetteiBase);
    B1_->setObjectName(QStringLiteral("B1_"));
    B1_->setGeometry(2, 2, 150, 73);
    GyoNum = caption(B1_, "GyoNum", QString(), {2, 2, 30, 22});
    GyoNum->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TobPanel = caption(B1_, "TobPanel", QStringLiteral("当番名"), {34, 2, 64, 22});
    TobanName = edit(B1_, "TobanName", {2, 27, 146, 24});
    TobanUp = button(B1_, "TobanUp", QStringLiteral("▲"), swap, {100, 2, 23, 22});
    TobanDown = button(B1_, "TobanDown", QStringLiteral("▼"), swap, {125, 2, 23, 22});

    B2_ = new QFrame(SetteiBase);
    B2_->setObjectName(QStringLiteral("B2_"));
    B2_->setGeometry(154, 2, 239, 73);
    HanPanel = caption(B2_, "HanPanel", QStringLiteral("班名"), {2, 2, 94, 22});
    HanName = edit(B2_, "HanName", {2, 27, 146, 24});
    HanUp = button(B2_, "HanUp", QStringLiteral("▲"), swap, {100, 2, 23, 22});
    HanDown = button(B2_, "HanDown", QStringLiteral("▼"), swap, {125, 2, 23, 22});
    Panel1 = caption(B2_, "Panel1", QStringLiteral("メンバー"), {2, 53, 62, 19});
    MemAdd = button(B2_, "MemAdd", QStringLiteral("追加"), QStringLiteral("メンバーを追加"), {66, 53, 40, 19});
    MemDel = button(B2_, "MemDel", QStringLiteral("除外"), QStringLiteral("メンバーを除外"), {108, 53, 40, 19});
    HanMemList = new QListWidget(B2_);
    HanMemList->setObjectName(QStringLiteral("HanMemList"));
    HanMemList->setGeometry(151, 2, 86, 70);
    HanMemList->setSelectionMode(QAbstractItemView::SingleSelection);
    HanMemList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (QWidget* w : std::initializer_list<QWidget*>{TobanName, TobanUp, TobanDown, HanName, HanUp, HanDown, MemAdd,
                                                      MemDel, HanMemList})
        w->installEventFilter(this);
    connect(TobanName, &QLineEdit::textEdited, this, [this] { emit dutyEdited(row_); });
    connect(HanName, &QLineEdit::textEdited, this, [this] { emit teamEdited(row_); });
    connect(TobanUp, &QPushButton::clicked, this, [this] { emit dutyUp(row_); });
    connect(TobanDown, &QPushButton::clicked, this, [this] { emit dutyDown(row_); });
    connect(HanUp, &QPushButton::clicked, this, [this] { emit teamUp(row_); });
    connect(HanDown, &QPushButton::clicked, this, [this] { emit teamDown(row_); });
    connect(MemAdd, &QPushButton::clicked, this, [this] { emit memberAdd(row_); });
    connect(MemDel, &QPushButton::clicked, this, [this] { emit memberRemove(row_); });
}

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
    if (TobanName->text() != duty) TobanName->setText(duty);
    if (HanName->text() != team) HanName->setText(team);
    if (memberLines() == members) return;
    HanMemList->clear();
    HanMemList->addItems(members);
    // The list is narrow: a long name is cut short on screen, so its item tells it whole.
    for (int i = 0; i < HanMemList->count(); ++i) HanMemList->item(i)->setToolTip(members[i]);
}

QStringList TFrame1::memberLines() const {
    QStringList lines;
    for (int i = 0; i < HanMemList->count(); ++i) lines << HanMemList->item(i)->text();
    return lines;
}

int TFrame1::selectedMember() const {
    const auto items = HanMemList->selectedItems();
    return items.isEmpty() ? -1 : HanMemList->row(items.first());
}

}  // namespace rotamint
