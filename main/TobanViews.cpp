// The two views (by duty, by person) and the two clipboard exports of Tmain.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "AppSetup.h"
#include "Clock.h"
#include "DatePicker.h"
#include "Exports.h"
#include "Toban.h"
#include "TobanView1Frame.h"
#include "TobanView2Frame.h"
#include "UiText.h"
#include "UserError.h"
#include "ViewRows.h"

namespace rotamint {

namespace {

QScrollArea* scrollBox(QWidget* tab, const char* name) {
    auto* box = new QScrollArea(tab);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(0, 28, 621, 379);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("%1Content").arg(QLatin1String(name)));
    box->setWidget(content);
    content->resize(box->viewport()->width(), 0);
    return box;
}

// The date picker at the top left of a view tab: wide enough for a whole date in this font.
ui::DatePicker* viewDatePicker(QWidget* tab, const char* name) {
    auto* picker = new ui::DatePicker(tab);
    picker->setObjectName(QLatin1String(name));
    picker->setGeometry(0, 4, 122, 23);
    return picker;
}

// The "当番表⇒Clip" export button at the top right of a view tab.
QPushButton* clipButton(QWidget* tab, const char* name) {
    auto* button = new QPushButton(QStringLiteral("当番表⇒Clip"), tab);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(508, 4, 113, 23);
    return button;
}

// Frames are grouped into plain containers of this many, in order. Qt works out which widgets
// cover a repainted one by walking their siblings; with thousands of frames side by side that
// walk made every refresh quadratic, in groups it stays short.
constexpr int kFramesPerGroup = 64;

// Destroys the frames held and creates n new ones inside the template's parent, named prefix +
// at least three digits, at left 1 and top 1 + j * (template height + 1) of the content, whatever
// the scroll position.
template <class Frame>
void rebuildFrames(std::vector<Frame*>& frames, const Frame* templ, QScrollArea* box, int n, const QString& prefix) {
    QWidget* content = templ->parentWidget();
    // Building off screen: one layout pass when the content shows again, not one per frame.
    const bool wasVisible = content->isVisible();
    content->hide();
    for (QWidget* group : content->findChildren<QWidget*>(QStringLiteral("FrameGroup"), Qt::FindDirectChildrenOnly))
        delete group;
    frames.clear();
    frames.reserve(static_cast<size_t>(n));
    const int pitch = templ->height() + 1;
    const int width = box->viewport()->width();
    QWidget* group = nullptr;
    for (int j = 0; j < n; ++j) {
        const int inGroup = j % kFramesPerGroup;
        if (inGroup == 0) {
            group = new QWidget(content);
            group->setObjectName(QStringLiteral("FrameGroup"));
            group->setGeometry(0, j * pitch, width, std::min(kFramesPerGroup, n - j) * pitch + 1);
        }
        auto* f = new Frame(group);
        f->setObjectName(prefix + QStringLiteral("%1").arg(j, 3, 10, QLatin1Char('0')));
        f->move(1, 1 + inGroup * pitch);
        f->setVisible(true);
        frames.push_back(f);
    }
    content->resize(width, n == 0 ? 0 : 1 + n * pitch);
    if (wasVisible) content->show();
}

}  // namespace

// ---- tabs -------------------------------------------------------------------------------

QWidget* Tmain::buildView1Tab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    DateTimePicker1 = viewDatePicker(tab, "DateTimePicker1");
    TobanList2 = new QComboBox(tab);
    TobanList2->setObjectName(QStringLiteral("TobanList2"));
    TobanList2->setGeometry(336, 4, 169, 23);
    Button29 = clipButton(tab, "Button29");
    ScrollBox2 = scrollBox(tab, "ScrollBox2");
    TFrame2X = new TFrame2(ScrollBox2->widget());
    TFrame2X->setObjectName(QStringLiteral("TFrame2X"));
    TFrame2X->hide();

    connect(DateTimePicker1, &ui::DatePicker::closeUp, this, &Tmain::DateTimePicker1CloseUp);
    connect(DateTimePicker1, &ui::DatePicker::keyDown, this, &Tmain::DateTimePicker1KeyUp);
    connect(DateTimePicker1, &ui::DatePicker::keyUp, this, &Tmain::DateTimePicker1KeyUp);
    connect(Button29, &QPushButton::clicked, this, &Tmain::Button29Click);
    return tab;
}

QWidget* Tmain::buildView2Tab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    DateTimePicker2 = viewDatePicker(tab, "DateTimePicker2");
    ComboBox2 = new QComboBox(tab);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(128, 4, 165, 23);
    Button1 = clipButton(tab, "Button1");
    ScrollBox1 = scrollBox(tab, "ScrollBox1");
    TFrame3X = new TFrame3(ScrollBox1->widget());
    TFrame3X->setObjectName(QStringLiteral("TFrame3X"));
    TFrame3X->resize(TFrame3X->width(), 52);
    TFrame3X->hide();

    connect(DateTimePicker2, &ui::DatePicker::closeUp, this, &Tmain::DateTimePicker2CloseUp);
    connect(DateTimePicker2, &ui::DatePicker::keyDown, this, &Tmain::DateTimePicker2KeyUp);
    connect(DateTimePicker2, &ui::DatePicker::keyUp, this, &Tmain::DateTimePicker2KeyUp);
    connect(ComboBox2, &QComboBox::activated, this, &Tmain::ComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &Tmain::Button1Click);
    return tab;
}

// ---- view by duty -----------------------------------------------------------------------

void Tmain::DateTimePicker1CloseUp() { TobanView1(); }
void Tmain::DateTimePicker1KeyUp() { TobanView1(); }

void Tmain::TobanView1() {
    const int n = shownRowCount(*store_);
    if (static_cast<size_t>(n) != frames1_.size())
        rebuildFrames(frames1_, TFrame2X, ScrollBox2, n, QStringLiteral("Frame2_"));
    if (n == 0) return;

    ViewResult<DutyViewRow> view;
    try {
        view = dutyViewRows(*store_, DateTimePicker1->date());
    } catch (const UserError& e) {
        view.error = e.text();
    }
    const QString beforeStart = QStringLiteral("開始日以前です");
    const size_t filled = std::min(view.rows.size(), frames1_.size());
    for (size_t j = 0; j < filled; ++j) {
        const DutyViewRow& row = view.rows[j];
        QStringList names;
        names.reserve(static_cast<qsizetype>(row.memberNames.size()));
        for (const std::string& name : row.memberNames) names << ui::fromSj(name);
        frames1_[j]->showRow(ui::fromSj(row.title), ui::fromSj(row.duty),
                             row.beforeStart ? beforeStart : ui::fromSj(row.teamName), names);
    }
    if (view.error) boxes_->error(ui::fromSj(*view.error));
}

// ---- view by person ---------------------------------------------------------------------

void Tmain::DateTimePicker2CloseUp() { TobanView2(); }
void Tmain::DateTimePicker2KeyUp() { TobanView2(); }

void Tmain::ComboBox2Change() {
    if (!LoadFailed) TobanView2();
}

void Tmain::TobanView2() {
    const int n = shownRowCount(*store_);
    if (static_cast<size_t>(n) != frames2_.size())
        rebuildFrames(frames2_, TFrame3X, ScrollBox1, n, QStringLiteral("Frame3_"));
    if (n == 0) return;

    ViewResult<PersonViewRow> view;
    try {
        view = personViewRows(*store_, DateTimePicker2->date(), ComboBox2->currentIndex());
    } catch (const UserError& e) {
        view.error = e.text();
    }
    const size_t filled = std::min(view.rows.size(), frames2_.size());
    for (size_t j = 0; j < filled; ++j) {
        const PersonViewRow& row = view.rows[j];
        frames2_[j]->showRow(ui::fromSj(row.title), ui::fromSj(row.duty), ui::fromSj(personMarkText(row)));
    }
    if (view.error) boxes_->error(ui::fromSj(*view.error));
}

// ---- clipboard exports ------------------------------------------------------------------

// Memo1 is the exports' buffer: it keeps the last text. The clipboard gets the text itself, CR LF
// line ends included, so a name holding a lone line feed is copied as it stands.
void Tmain::copyThroughMemo(const std::string& cp932Text) {
    const QString text = ui::fromSj(cp932Text);
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    Memo1->setPlainText(shown);
    QGuiApplication::clipboard()->setText(text);
}

void Tmain::Button29Click() {
    const int g = TobanList2->currentIndex();
    if (TobanList2->count() == 0 || g < 0 || g >= store_->TobCount) return;
    const Date d = DateTimePicker1->date();
    if (d < store_->TobTable[static_cast<size_t>(g)].StartDate) {
        boxes_->warning(QStringLiteral("当番運用の開始日以降を指定してください。"));
        return;
    }
    std::string text;
    try {
        ui::WaitCursor wait;
        text = dutyTableText(*store_, g, d, Clock::now());
        copyThroughMemo(text);
    } catch (const UserError& e) {
        boxes_->error(ui::fromSj(e.text()));
        return;
    }
    boxes_->info(QStringLiteral("指定の当番表をクリップボードに保存しました。"));
}

void Tmain::Button1Click() {
    const int member = ComboBox2->currentIndex();
    if (ComboBox2->count() == 0 || member < 0) return;
    try {
        ui::WaitCursor wait;
        copyThroughMemo(personalTableText(*store_, member, DateTimePicker2->date(), Clock::now()));
    } catch (const UserError& e) {
        boxes_->error(ui::fromSj(e.text()));
        return;
    }
    boxes_->info(QStringLiteral("個人別当番表をクリップボードに保存しました。"));
}

}  // namespace rotamint
