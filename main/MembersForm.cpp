/*
 * Builds the member editor's page from fixed positions and widens it with the window. The table
 * kButtons drives the eight buttons: setupUi makes them from it, layOut moves them from its
 * designed places, and stepName reads their names from it. The other methods, apart from the
 * static stepName, use the pointers setupUi fills in, so it has to run first.
 */
#include "MembersForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <algorithm>

namespace rotamint {

namespace {

// A null name leaves the label without an object name, as for the captions of MemGyo and MemEdit.
QLabel* caption(QWidget* page, const char* name, const char* text, QRect place) {
    auto* l = new QLabel(QString::fromUtf8(text), page);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

struct ButtonSpec {
    const char* text;
    const char* spoken;  // what a screen reader says, where the caption is a symbol
    const char* tip;
    QRect place;
};

// The index is shared: entry i becomes MemButton[i], is named "MemButton" followed by i + 1, and
// is the i that stepName takes. Changing the order here changes all of these and the Tab order
// too.
const ButtonSpec kButtons[8] = {
    {"末尾に追加", nullptr, "入力した名前をリストの最後に追加します", {276, 92, 156, 28}},
    {"この位置に挿入", nullptr, "入力した名前を選択中のメンバーの位置に挿入します（未選択なら最後に追加）",
     {440, 92, 156, 28}},
    {"名前変更", nullptr, "選択中のメンバーの名前を入力した名前に変えます", {276, 126, 156, 28}},
    {"除外", nullptr, "選択中のメンバーをリストから除きます", {440, 126, 156, 28}},
    {"▲", "一つ上へ", "選択中のメンバーを一つ上へ移します", {276, 190, 76, 28}},
    {"▼", "一つ下へ", "選択中のメンバーを一つ下へ移します", {356, 190, 76, 28}},
    {"先頭", "先頭へ", "選択中のメンバーを先頭へ移します", {440, 190, 76, 28}},
    {"末尾", "末尾へ", "選択中のメンバーを末尾へ移します", {520, 190, 76, 28}},
};

}  // namespace

// Falls back to the caption as a screen reader does for a button without an accessible name: 4
// gives "一つ上へ" and 0 gives "末尾に追加".
QString MembersForm::stepName(int button) {
    const ButtonSpec& b = kButtons[button];
    return QString::fromUtf8(b.spoken != nullptr ? b.spoken : b.text);
}

// The accessible name replaces the bare number for a screen reader: "3" is read as "位置 3", and an
// empty text as "位置" alone.
void MembersForm::showPosition(const QString& text) {
    MemGyo->setText(text);
    MemGyo->setAccessibleName(text.isEmpty() ? QStringLiteral("位置") : QStringLiteral("位置 %1").arg(text));
}

void MembersForm::setupUi(QWidget* page, QAbstractItemModel* memberNames) {
    Panel19 = caption(page, "Panel19", "メンバー", {16, 8, 240, 21});
    MemberList = new QListView(page);
    MemberList->setObjectName(QStringLiteral("MemberList"));
    MemberList->setModel(memberNames);
    MemberList->setUniformItemSizes(true);
    MemberList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MemberList->setGeometry(16, 32, 244, 330);
    MemberList->setSelectionMode(QAbstractItemView::SingleSelection);
    MemberList->setAccessibleName(QStringLiteral("メンバー"));
    Panel19->setBuddy(MemberList);

    MemGyoCaption = caption(page, nullptr, "位置", {276, 8, 60, 21});
    MemGyo = new QLabel(page);
    MemGyo->setObjectName(QStringLiteral("MemGyo"));
    MemGyo->setGeometry(276, 32, 60, 25);
    MemGyo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MemGyo->setAlignment(Qt::AlignCenter);
    showPosition(QString());

    // The & makes Alt+A go to the buddy set below, MemEdit. The field has its own accessible name,
    // so that "(&A)" is not part of it.
    MemEditCaption = caption(page, nullptr, "名前(&A)", {344, 8, 252, 21});
    MemEdit = new QLineEdit(page);
    MemEdit->setObjectName(QStringLiteral("MemEdit"));
    MemEdit->setGeometry(344, 32, 252, 25);
    MemEdit->setAccessibleName(QStringLiteral("名前"));
    MemEditCaption->setBuddy(MemEdit);

    Panel87 = caption(page, "Panel87", "表示順番", {276, 166, 240, 21});
    for (int i = 0; i < 8; ++i) {
        const ButtonSpec& b = kButtons[i];
        auto* button = new QPushButton(QString::fromUtf8(b.text), page);
        button->setObjectName(QStringLiteral("MemButton%1").arg(i + 1));
        button->setGeometry(b.place);
        button->setToolTip(QString::fromUtf8(b.tip));
        if (b.spoken) button->setAccessibleName(QString::fromUtf8(b.spoken));
        MemButton[static_cast<size_t>(i)] = button;
    }
}

// The list takes half of the width beyond 621 and the name box the rest, ending 25 pixels from the
// page's edge. At 721, dx is 50, the list is 294 wide, left is 16 + 294 - 1 + 16 = 325 and the
// name box is 721 - 25 - 325 - 68 = 303 wide. Below 621 the list keeps 244 and the name box
// shrinks.
void MembersForm::layOut(int pageWidth, int saveBarTop, QLabel* marker) {
    const int dx = std::max(0, pageWidth - 621) / 2;
    MemberList->resize(244 + dx, saveBarTop - 32 - 7);
    Panel19->resize(MemberList->width() - 4, Panel19->height());
    // Read after the list is resized, since everything to its right is placed from this edge.
    const int left = MemberList->geometry().right() + 16;
    MemGyoCaption->move(left, 8);
    MemGyo->move(left, 32);
    MemEditCaption->move(left + 68, 8);
    MemEdit->setGeometry(left + 68, 32, pageWidth - 25 - left - 68, 25);
    for (int i = 0; i < 8; ++i) {
        // Starts from the table and not from the button's current place, so repeated calls do not
        // drift.
        const QRect designed = kButtons[i].place;
        MemButton[static_cast<size_t>(i)]->move(designed.x() - 276 + left, designed.y());
    }
    Panel87->move(left, 166);
    // Only x is set here; the marker keeps the height at which it already stands.
    marker->move(left + 76, marker->y());
}

std::vector<QWidget*> MembersForm::tabStops() const {
    // The list, the name, the buttons as they stand.
    std::vector<QWidget*> order{MemberList, MemEdit};
    order.insert(order.end(), MemButton.begin(), MemButton.end());
    return order;
}

}  // namespace rotamint
