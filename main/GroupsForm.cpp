/*
 * Builds the group editor's page from fixed pixel positions, without Qt layouts, and stretches it
 * to the page's size. setupUi makes each control a child of the page or of a panel on it, so Qt
 * deletes them with the page, and keeps the pointers in the struct. layOut and the two Tab lists
 * read those pointers, so setupUi has to run first. layOut starts from the designed sizes and the
 * page size it is given, so it can run at each resize without its offsets adding up.
 */
#include "GroupsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVariant>
#include <algorithm>

#include "DatePicker.h"
#include "ElidedComboBox.h"
#include "NValEdit.h"
#include "TobanEditFrame.h"

namespace rotamint {

namespace {

// The geometry counts from the parent: {184, 8, ...} on the page, but {0, 144, ...} on the
// right-hand column. The text is read as UTF-8, since the captions are Japanese, while the object
// name has to stay Latin-1.
QLabel* captionPanel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

}  // namespace

void GroupsForm::setupUi(QWidget* onPage, QAbstractItemModel* groupTitles, QAbstractItemModel* memberNames) {
    page = onPage;
    TobanList = new ElidedComboBox(page);
    TobanList->setModel(groupTitles);
    TobanList->setObjectName(QStringLiteral("TobanList"));
    TobanList->setAccessibleName(QStringLiteral("当番グループ"));
    TobanList->setGeometry(8, 8, 169, 23);
    Panel23 = captionPanel(page, "Panel23", "グループ", {184, 8, 64, 23});
    TobTitle = new QLineEdit(page);
    TobTitle->setObjectName(QStringLiteral("TobTitle"));
    TobTitle->setAccessibleName(QStringLiteral("グループ名"));
    TobTitle->setGeometry(250, 8, 208, 23);
    // The caption has no & shortcut, so the buddy only ties it to the field for screen readers.
    Panel23->setBuddy(TobTitle);
    Button17 = pushButton(page, "Button17", "追加", {462, 8, 50, 23});
    Button18 = pushButton(page, "Button18", "変更", {514, 8, 50, 23});
    Button26 = pushButton(page, "Button26", "削除", {566, 8, 50, 23});
    Button17->setToolTip(QStringLiteral("入力した名前でグループを追加"));
    Button18->setToolTip(QStringLiteral("表示中のグループの名前を変更"));
    Button26->setToolTip(QStringLiteral("表示中のグループを削除"));

    // The rows: frames 80 pixels apart; the blue rectangle behind the current one.
    Panel14 = new QFrame(page);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel14->setGeometry(4, 36, 424, 328);
    ScrollBox3 = new QScrollArea(Panel14);
    ScrollBox3->setObjectName(QStringLiteral("ScrollBox3"));
    ScrollBox3->setAccessibleName(QStringLiteral("当番と班"));
    ScrollBox3->setGeometry(0, 0, 424, 328);
    ScrollBox3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is there even for a few rows keeps the viewport's width the same whether or not
    // the rows overflow.
    ScrollBox3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // FrameStack sizes the content itself, to the height of all the rows; a resizable box would
    // override that size.
    ScrollBox3->setWidgetResizable(false);
    ScrollBox3->setFocusPolicy(Qt::NoFocus);  // Tab goes to the rows' controls, not to the box
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBox3Content"));
    // The box takes ownership of the content, which was made without a parent. This has to come
    // before a FrameStack is made on the box, as its constructor reads box->widget().
    ScrollBox3->setWidget(content);
    // Made first in the content, so it lies under the siblings made later, the row frames among
    // them. It starts at (3 - 2, 3 - 2) = (1, 1) and is 4 pixels larger than a frame each way,
    // which leaves a blue edge of 2 pixels around the frame.
    Shape1 = new QFrame(content);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(kFrameLeft - 2, kFrameTop - 2, TFrame1::kWidth + 4, TFrame1::kHeight + 4);
    // Without this a child widget does not paint its Window colour, and the blue set below would
    // not show.
    Shape1->setAutoFillBackground(true);
    QPalette blue = Shape1->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    Shape1->setPalette(blue);
    Shape1->hide();
    // The template gives the rows their pitch. A bare frame of a row's size: a hidden copy of a
    // row's boxes at row 1's place would be read out by a screen reader as row 1, hidden and
    // without names.
    TFrameX = new QFrame(content);
    TFrameX->setObjectName(QStringLiteral("TFrameX"));
    TFrameX->setGeometry(kFrameLeft, kFrameTop, TFrame1::kWidth, TFrame1::kHeight);
    TFrameX->hide();
    // The right-hand column: member picker, cycle settings, row buttons.
    Panel16 = new QFrame(page);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel16->setGeometry(432, 36, 185, 308);
    QWidget* col = Panel16;
    Panel25 = captionPanel(col, "Panel25", "メンバー選択", {0, 0, 185, 21});
    MemberList2 = new QListView(col);
    MemberList2->setModel(memberNames);
    MemberList2->setUniformItemSizes(true);
    MemberList2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MemberList2->setObjectName(QStringLiteral("MemberList2"));
    MemberList2->setAccessibleName(QStringLiteral("メンバー選択"));
    MemberList2->setGeometry(0, 22, 185, 118);
    MemberList2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Panel31 = captionPanel(col, "Panel31", "サイクル", {0, 144, 58, 23});
    Cycle1 = new TNValEdit(col);
    Cycle1->setObjectName(QStringLiteral("Cycle1"));
    Cycle1->setAccessibleName(QStringLiteral("サイクル"));
    Cycle1->setGeometry(60, 144, 36, 23);
    Cycle1->setMaxDigits(2);
    Cycle1->setFixDecimal(0);
    Cycle1->setZeroDisplay(true);
    // The parent of both radio buttons: buttons with the same parent exclude each other, so
    // checking one clears the other. They also move with the panel when layOut shifts the column's
    // direct children.
    Panel32 = new QFrame(col);
    Panel32->setObjectName(QStringLiteral("Panel32"));
    Panel32->setGeometry(98, 144, 87, 23);
    RadioButton1 = new QRadioButton(QStringLiteral("日"), Panel32);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(2, 1, 38, 21);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("ヶ月"), Panel32);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(40, 1, 47, 21);
    Panel30 = captionPanel(col, "Panel30", "条件", {0, 170, 34, 23});
    CheckBox1 = new QCheckBox(QStringLiteral("休日判定（日単位）"), col);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(36, 170, 149, 23);
    Panel28 = captionPanel(col, "Panel28", "開始日", {0, 196, 50, 23});
    DateTimePicker4 = new ui::DatePicker(col);
    DateTimePicker4->setObjectName(QStringLiteral("DateTimePicker4"));
    DateTimePicker4->setAccessibleName(QStringLiteral("開始日"));
    DateTimePicker4->setToolTip(QStringLiteral("28日以降は月末指定扱いです。"));
    DateTimePicker4->setGeometry(52, 196, 133, 23);
    HanNext = pushButton(col, "HanNext", "班▲", {0, 226, 44, 25});
    HanPrev = pushButton(col, "HanPrev", "班▼", {46, 226, 44, 25});
    HanNext->setToolTip(QStringLiteral("班をひとつ上の当番へ送る"));
    HanPrev->setToolTip(QStringLiteral("班をひとつ下の当番へ送る"));
    Panel15 = captionPanel(col, "Panel15", "班数", {94, 226, 44, 25});
    Hansu = new QLabel(col);
    Hansu->setObjectName(QStringLiteral("Hansu"));
    Hansu->setGeometry(140, 226, 45, 25);
    Hansu->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Hansu->setAlignment(Qt::AlignCenter);
    Panel15->setBuddy(Hansu);
    Button25 = pushButton(col, "Button25", "班追加", {0, 254, 90, 25});
    Button9 = pushButton(col, "Button9", "班削除", {95, 254, 90, 25});
    Button25->setToolTip(QStringLiteral("最後に行を追加"));
    Button9->setToolTip(QStringLiteral("選択中の行を削除"));
    // Stores the designed top of what stands below the picker, for layOut. It has to come after
    // the last child of the column is made, or that control would get no mark and stay put. The
    // picker's bottom is 22 + 118 - 1 = 139, so the caption at 0 and the picker at 22 get no mark,
    // and the controls from 144 down do.
    for (QWidget* c : col->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->y() > MemberList2->geometry().bottom()) c->setProperty("designedTop", c->y());
}

// On a page 621 wide, right is 432, the buttons stand at 462, 514 and 566, and the title is 621 -
// 159 - 4 - 250 = 208 wide, as designed. The order matters: the marker is placed first because
// Panel16 ends 2 pixels above it, and the picker's height then follows from Panel16's.
void GroupsForm::layOut(int w, int barTop, QLabel* marker) {
    const int right = w - 189;
    for (int i = 0; i < 3; ++i) (i == 0 ? Button17 : i == 1 ? Button18 : Button26)->move(w - 159 + 52 * i, 8);
    TobTitle->resize(w - 159 - 4 - TobTitle->x(), TobTitle->height());
    marker->move(right + 8, barTop - marker->height() - 2);
    // With the bar at 369 and a marker 21 high, the marker's y is 346 and the height is the
    // designed 308. The limit of 280 keeps dy at -28 or more, so the picker never gets lower than
    // 90 pixels.
    Panel16->setGeometry(right, 36, 185, std::max(280, marker->y() - 2 - 36));
    Panel14->setGeometry(4, 36, right - 8, barTop - 5 - 36);
    // No layout ties the box to Panel14, so it is sized by hand. A FrameStack on the box sees its
    // viewport's resize and places the rows for the new view.
    ScrollBox3->setGeometry(0, 0, Panel14->width(), Panel14->height());
    // The member picker takes the column's extra height; what stands below it moves down.
    const int dy = Panel16->height() - 308;
    MemberList2->resize(MemberList2->width(), 118 + dy);
    // Counts from the stored top and not from c->y(), so repeated calls do not add up: with dy at
    // 40, Cycle1 goes to 184 each time. Controls without a mark give an invalid QVariant and are
    // left alone.
    for (QWidget* c : Panel16->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (const QVariant y = c->property("designedTop"); y.isValid()) c->move(c->x(), y.toInt() + dy);
}

std::vector<QWidget*> GroupsForm::tabBeforeRows() const { return {TobanList, TobTitle, Button17, Button18, Button26}; }

// The column from top to bottom. ScrollBox3 is in neither list, as it takes no focus; the rows'
// own stops belong between the two.
std::vector<QWidget*> GroupsForm::tabAfterRows() const {
    return {MemberList2, Cycle1, RadioButton1, RadioButton2, CheckBox1, DateTimePicker4, HanNext, HanPrev, Button25, Button9};
}

}  // namespace rotamint
