#include "SubstituteDialogs.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHash>
#include <QStyle>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include "AppSetup.h"
#include "DatePicker.h"

namespace rotamint {

namespace {

QComboBox* listCombo(QWidget* parent, const char* name, const QString& accessible, QAbstractItemModel* model, int index) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->setModel(model);
    c->setCurrentIndex(index);
    c->setPlaceholderText(QStringLiteral("（選んでください）"));
    c->setMinimumWidth(220);
    // Sized by a number of characters, not by measuring every name of the list (a thousand).
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

ui::DatePicker* datePicker(QWidget* parent, const char* name, const QString& accessible, Date d) {
    auto* p = new ui::DatePicker(parent);
    p->setObjectName(QLatin1String(name));
    p->setAccessibleName(accessible);
    p->setDate(d);
    return p;
}

// The members without one of them: the choices of the cover, who is never the absent member.
class AllButOne : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void leaveOut(int row) {
        if (row == left_) return;
        left_ = row;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override { return row != left_; }

private:
    int left_ = -1;
};

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed in the table could click one of
    // them; this turns that off.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

SubstituteDialog::SubstituteDialog(QWidget* parent, Mode mode, QAbstractItemModel* groups, QAbstractItemModel* members,
                                   const Values& start, Propose propose, Apply apply)
    : QDialog(parent), mode_(mode), propose_(std::move(propose)), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("SubstituteDialog"));
    setWindowTitle(mode == Mode::Swap ? QStringLiteral("交代") : mode == Mode::Add ? QStringLiteral("代理を立てる")
                                                                                  : QStringLiteral("代理を変更"));
    setFont(ui::japaneseFont(15));
    auto* form = new QFormLayout;
    group_ = listCombo(this, "SubGroup", QStringLiteral("当番グループ"), groups, start.group);
    absent_ = listCombo(this, "SubAbsent", QStringLiteral("本人（休む人）"), members, start.absent - 1);
    auto* others = new AllButOne(this);
    others->setSourceModel(members);
    others->leaveOut(start.absent - 1);
    coverChoices_ = others;
    cover_ = listCombo(this, "SubCover", mode == Mode::Swap ? QStringLiteral("交代する相手") : QStringLiteral("代理（代わりに出る人）"),
                       others, -1);
    setCover(start.cover);
    from_ = datePicker(this, "SubFrom", mode == Mode::Swap ? QStringLiteral("本人が休む日") : QStringLiteral("日付"), start.from);
    form->addRow(QStringLiteral("当番グループ(&G)"), group_);
    form->addRow(QStringLiteral("本人（休む人）(&A)"), absent_);
    form->addRow(mode == Mode::Swap ? QStringLiteral("交代する相手(&B)") : QStringLiteral("代理(&B)"), cover_);
    if (mode == Mode::Swap) {
        form->addRow(QStringLiteral("本人が休む日(&D)"), from_);
        return_ = datePicker(this, "SubReturn", QStringLiteral("戻りの日（本人が相手の代わりに出る日）"), start.returnDay);
        form->addRow(QStringLiteral("戻りの日(&R)"), return_);
        returnHint_ = new QLabel(this);
        returnHint_->setObjectName(QStringLiteral("SubReturnHint"));
        returnHint_->setWordWrap(true);
        // Two lines kept free: a wrapped label in a form gets one line's height otherwise.
        returnHint_->setMinimumHeight(2 * returnHint_->fontMetrics().lineSpacing() + 4);
        returnHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        form->addRow(returnHint_);
    } else {
        form->addRow(QStringLiteral("日付(&D)"), from_);
        to_ = datePicker(this, "SubTo", QStringLiteral("まで"), start.to);
        form->addRow(QStringLiteral("まで(&T)"), to_);
    }
    note_ = new QLineEdit(start.note, this);
    note_->setObjectName(QStringLiteral("SubNote"));
    note_->setAccessibleName(QStringLiteral("メモ"));
    form->addRow(QStringLiteral("メモ(&M)"), note_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("SubOk"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("SubCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SubstituteDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SubstituteDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The hint of the return day may take two lines: the dialog grows rather than cut it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // The end of a range follows its start while it would lie before it.
    if (to_)
        connect(from_, &ui::DatePicker::dateEdited, this, [this](Date d) {
            if (to_->date() < d) to_->setDate(d);
        });
    if (return_) {
        // A changed day, member or group proposes the return day again; the user may still change it.
        connect(from_, &ui::DatePicker::dateEdited, this, &SubstituteDialog::proposeReturnDay);
        for (QComboBox* c : {group_, absent_, cover_})
            connect(c, &QComboBox::currentIndexChanged, this, &SubstituteDialog::proposeReturnDay);
        connect(return_, &ui::DatePicker::dateEdited, this, [this] { returnHint_->clear(); });
        if (start.cover > 0) proposeReturnDay();
    }
    // The absent member is no choice of cover; a cover chosen before stays chosen.
    connect(absent_, &QComboBox::currentIndexChanged, this, [this, others](int row) {
        const int cover = values().cover;
        others->leaveOut(row);
        setCover(cover);
    });
    for (QComboBox* c : {group_, absent_, cover_}) connect(c, &QComboBox::currentIndexChanged, this, &SubstituteDialog::updateOk);
    updateOk();
    (start.cover > 0 ? static_cast<QWidget*>(from_) : cover_)->setFocus();
}

SubstituteDialog::Values SubstituteDialog::values() const {
    Values v;
    v.group = group_->currentIndex();
    v.absent = absent_->currentIndex() + 1;
    const QModelIndex chosen = coverChoices_->mapToSource(coverChoices_->index(cover_->currentIndex(), 0));
    v.cover = cover_->currentIndex() >= 0 && chosen.isValid() ? chosen.row() + 1 : 0;
    v.from = from_->date();
    v.to = to_ ? to_->date() : v.from;
    v.returnDay = return_ ? return_->date() : v.from;
    v.note = note_->text();
    return v;
}

void SubstituteDialog::setCover(int member) {
    const QModelIndex at = coverChoices_->mapFromSource(coverChoices_->sourceModel()->index(member - 1, 0));
    cover_->setCurrentIndex(member >= 1 && at.isValid() ? at.row() : -1);
}

// apply_ runs while the dialog is still open, so on false the user's input stays for another try.
// The first test also covers calls that do not come from the OK button.
void SubstituteDialog::accept() {
    if (!ok_->isEnabled()) return;
    if (apply_(values())) QDialog::accept();
}

void SubstituteDialog::proposeReturnDay() {
    const Values v = values();
    if (v.group < 0 || v.absent < 1 || v.cover < 1 || v.absent == v.cover) return;  // no proposal without both
    if (const auto d = propose_(v.group, v.absent, v.cover, v.from)) {
        return_->setDate(*d);
        returnHint_->setText(QStringLiteral("相手の次の当番で本人が当番でない日です（変えられます）。"));
    } else {
        returnHint_->setText(QStringLiteral("カレンダーに戻りの日の候補がありません。日付を選んでください。"));
    }
    returnHint_->setAccessibleName(returnHint_->text());
}

// Tests only that all three boxes have a choice; whether the choices fit together is for apply_ to
// answer.
void SubstituteDialog::updateOk() {
    ok_->setEnabled(group_->currentIndex() >= 0 && absent_->currentIndex() >= 0 && cover_->currentIndex() >= 0);
    ok_->setDefault(ok_->isEnabled());
}

// ---- an absence ---------------------------------------------------------------------------

AbsenceDialog::AbsenceDialog(QWidget* parent, QAbstractItemModel* members, int member, Date from, Date to, Plan plan,
                             Apply apply)
    : QDialog(parent), plan_(std::move(plan)), apply_(std::move(apply)), members_(members) {
    setObjectName(QStringLiteral("AbsenceDialog"));
    setWindowTitle(QStringLiteral("不在を登録"));
    setFont(ui::japaneseFont(15));
    resize(640, 420);
    auto* form = new QFormLayout;
    member_ = listCombo(this, "AbsMember", QStringLiteral("休む人"), members, member - 1);
    from_ = datePicker(this, "AbsFrom", QStringLiteral("最初の日"), from);
    to_ = datePicker(this, "AbsTo", QStringLiteral("最後の日"), to);
    form->addRow(QStringLiteral("休む人(&A)"), member_);
    form->addRow(QStringLiteral("最初の日(&D)"), from_);
    form->addRow(QStringLiteral("最後の日(&T)"), to_);
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("AbsTable"));
    table_->setAccessibleName(QStringLiteral("不在の間の当番と代理"));
    table_->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("当番"), QStringLiteral("代理")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("AbsSummary"));
    summary_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("AbsOk"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("AbsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AbsenceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AbsenceDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table_);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    connect(member_, &QComboBox::currentIndexChanged, this, &AbsenceDialog::replan);
    connect(from_, &ui::DatePicker::dateEdited, this, [this](Date d) {
        if (to_->date() < d) to_->setDate(d);
        replan();
    });
    connect(to_, &ui::DatePicker::dateEdited, this, &AbsenceDialog::replan);
    replan();
    member_->setFocus();
}

void AbsenceDialog::replan() {
    covers_.clear();
    table_->setRowCount(0);
    const int member = member_->currentIndex() + 1;
    const std::vector<Line> lines = member >= 1 && !(to_->date() < from_->date()) ? plan_(member, from_->date(), to_->date())
                                                                                : std::vector<Line>{};
    table_->setRowCount(static_cast<int>(lines.size()));
    int none = 0;
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const Line& line = lines[static_cast<size_t>(r)];
        table_->setItem(r, 0, new QTableWidgetItem(line.day));
        table_->setItem(r, 1, new QTableWidgetItem(line.duties));
        auto* cover = listCombo(table_, "AbsCover", QStringLiteral("%1 %2 の代理").arg(line.day, line.duties), members_,
                                line.cover - 1);
        cover->setPlaceholderText(QStringLiteral("（空いている人がいません）"));
        table_->setCellWidget(r, 2, cover);
        covers_.push_back(cover);
        none += line.cover == 0;
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    if (member < 1) summary_->setText(QStringLiteral("休む人を選んでください。"));
    else if (lines.empty()) summary_->setText(QStringLiteral("この期間、当番はありません。"));
    else if (none > 0)
        summary_->setText(QStringLiteral("%1 件の当番に空いている人がいません。代理を選ぶか、そのままにしてください（そのままの当番は登録されません）。").arg(none));
    else summary_->setText(QStringLiteral("当番 %1 件の代理を提案しました（変えられます）。").arg(lines.size()));
    summary_->setAccessibleName(summary_->text());
    ok_->setEnabled(!lines.empty());
    ok_->setDefault(ok_->isEnabled());
}

void AbsenceDialog::accept() {
    if (!ok_->isEnabled()) return;
    std::vector<int> covers;
    for (QComboBox* c : covers_) covers.push_back(c->currentIndex() + 1);
    if (apply_(covers)) QDialog::accept();
}

// ---- the list ------------------------------------------------------------------------------

SubstituteListDialog::SubstituteListDialog(QWidget* parent, SubstituteTableModel* model) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("SubstituteList"));
    setWindowTitle(QStringLiteral("代理・交代の一覧"));
    setFont(ui::japaneseFont(15));
    resize(720, 380);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("SubTable"));
    table_->setAccessibleName(QStringLiteral("代理・交代の一覧"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab goes on to the buttons
    table_->verticalHeader()->hide();
    // Every line has the font's height: the view need not ask ten thousand lines for theirs.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    // The columns are fitted to the first lines, not to every line of a long list.
    table_->horizontalHeader()->setResizeContentsPrecision(kFitLines);
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* add = button(this, "SubListAdd", QStringLiteral("追加…(&A)"));
    auto* away = button(this, "SubListAway", QStringLiteral("不在を登録…(&F)"));
    away->setToolTip(QStringLiteral("休む人と期間から、すべての当番グループの代理をまとめて立てます"));
    change_ = button(this, "SubListChange", QStringLiteral("変更…(&C)"));
    remove_ = button(this, "SubListRemove", QStringLiteral("削除(&D)"));
    auto* save = button(this, "SubListSave", QStringLiteral("保存(&S)"));
    save->setToolTip(QStringLiteral("当番グループと一緒に保存します"));
    auto* close = button(this, "SubListClose", QStringLiteral("閉じる"));
    marker_ = new QLabel(this);
    marker_->setObjectName(QStringLiteral("SubListMarker"));
    QPalette pal = marker_->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    marker_->setPalette(pal);
    auto* row = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(add), static_cast<QWidget*>(away), static_cast<QWidget*>(change_),
                       static_cast<QWidget*>(remove_)})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(marker_);
    row->addWidget(save);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(row);
    setTabOrder(table_, add);
    setTabOrder(add, away);
    setTabOrder(away, change_);
    setTabOrder(change_, remove_);
    setTabOrder(remove_, save);
    setTabOrder(save, close);

    connect(add, &QPushButton::clicked, this, [this] { if (onAdd) onAdd(); });
    connect(away, &QPushButton::clicked, this, [this] { if (onAway) onAway(); });
    connect(change_, &QPushButton::clicked, this, [this] {
        if (onChange && selectedEntry() >= 0) onChange(selectedEntry());
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (onRemove && selectedEntry() >= 0) keepKeys([this] { onRemove(selectedEntry()); });
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (onChange && model_->entryAt(i.row()) >= 0) onChange(model_->entryAt(i.row()));
    });
    connect(save, &QPushButton::clicked, this, [this] { if (onSave) keepKeys(onSave); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SubstituteListDialog::updateButtons);
    // Something is selected whenever there are entries, so 変更 and 削除 work from the keyboard:
    // after the selected line went, the line now in its place.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int removed) {
        if (table_->selectionModel()->hasSelection() || model_->rowCount() == 0) return;
        table_->selectRow(std::min(removed, model_->rowCount() - 1));
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Opened empty, the columns were only as wide as their headers: fit them to the first lines.
        if (model_->rowCount() == last - first + 1) fitColumns();
        if (!table_->selectionModel()->hasSelection()) table_->selectRow(0);
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, &SubstituteListDialog::updateButtons);
    if (model_->rowCount() > 0) table_->selectRow(0);
    updateButtons();
}

// The window's message boxes (a question, an error) belong to the main window, which gets the
// activation back when one closes: the list takes it again, with the keyboard where it was, so
// that Esc and Tab still reach it.
void SubstituteListDialog::keepKeys(const std::function<void()>& run) {
    const QPointer<QWidget> had = focusWidget();
    run();
    if (!isVisible()) return;
    raise();
    activateWindow();
    QWidget* to = had && had->isEnabled() && had->window() == this ? static_cast<QWidget*>(had) : table_;
    to->setFocus(Qt::OtherFocusReason);
}

namespace {

// Characters whose advance in a line is their own: kana, kanji, full-width forms, digits and the
// marks of the days column. Latin letters may kern, anything else may shape.
bool advancesAlone(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'/' || c == u' ' || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xFF01 && c <= 0xFF60);
}

// A text's width as the font lays it out: the sum of its characters' advances where each
// character advances alone (each looked up once), else the text shaped as a whole.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics_(font) {}
    qreal of(const QString& text) {
        qreal sum = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (!advancesAlone(c)) return metrics_.horizontalAdvance(text);
            auto it = advances_.constFind(c);
            if (it == advances_.constEnd()) it = advances_.insert(c, metrics_.horizontalAdvance(ch));
            sum += *it;
        }
        return sum;
    }

private:
    QFontMetricsF metrics_;
    QHash<char16_t, qreal> advances_;
};

}  // namespace

// Each column as wide as the widest of its texts on the first lines, measured with the font's
// metrics: the width the item delegate would give a plain text (the text, the style's margin on
// both sides, the grid line), without laying out hundreds of cells. The duties, dear to work
// out, are measured on the lines in view only.
std::array<int, SubstituteTableModel::ColumnCount> SubstituteListDialog::columnWidths() const {
    std::array<int, SubstituteTableModel::ColumnCount> widths{};
    TextWidths measure(table_->font());
    const int margin = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + (table_->showGrid() ? 1 : 0);
    const int rowHeight = std::max(1, table_->verticalHeader()->defaultSectionSize());
    // The dialog's height is more than the table's, also before the first showing lays it out.
    const int inView = std::max(1, height() / rowHeight + 1);
    const int rows = model_->rowCount();
    for (int c = 0; c < SubstituteTableModel::ColumnCount; ++c) {
        const int lines = std::min(rows, c == SubstituteTableModel::Duties ? std::min(inView, kFitLines) : kFitLines);
        qreal widest = 0;
        for (int r = 0; r < lines; ++r) widest = std::max(widest, measure.of(model_->text(r, c)));
        const int text = lines > 0 ? static_cast<int>(std::ceil(widest)) + margin : 0;
        widths[static_cast<size_t>(c)] = std::max(text, table_->horizontalHeader()->sectionSizeHint(c));
    }
    return widths;
}

void SubstituteListDialog::fitColumns() {
    const auto widths = columnWidths();
    for (int c = 0; c < SubstituteTableModel::ColumnCount; ++c) table_->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    // The note takes the room left, also after the columns were fitted to their texts.
    table_->horizontalHeader()->setSectionResizeMode(SubstituteTableModel::Note, QHeaderView::Stretch);
}

void SubstituteListDialog::showChanged(bool changed) { marker_->setText(changed ? QStringLiteral("変更あり") : QString()); }

int SubstituteListDialog::selectedEntry() const {
    const auto rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : model_->entryAt(rows.front().row());
}

void SubstituteListDialog::selectEntry(int entry) {
    const int row = model_->rowOf(entry);
    if (row < 0) {
        table_->clearSelection();
        return;
    }
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0));
}

void SubstituteListDialog::updateButtons() {
    const bool any = selectedEntry() >= 0;
    change_->setEnabled(any);
    remove_->setEnabled(any);
}

}  // namespace rotamint
