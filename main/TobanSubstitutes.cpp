// Substitutes (代理) and swaps (交代) in the main window: the menu of a member in the view by duty,
// the entry dialog, the list of all entries. The substitutes belong to the duty-group store
// (they name groups by title): an edit marks that store changed and its save writes them.
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <memory>

#include "MessageBoxes.h"
#include "OnEvent.h"
#include "SubstituteDialogs.h"
#include "Toban.h"
#include "UiText.h"
#include "calendar/Clock.h"
#include "rotation/TeamMembers.h"
#include "substitutes/Absence.h"
#include "substitutes/SubstituteEditing.h"
#include "substitutes/Substitutes.h"
#include "text/UserError.h"

namespace rotamint {

struct Tmain::SubstituteRoom {
    QPushButton* listButton = nullptr;
    QPointer<QMenu> menu;
    QPointer<SubstituteListDialog> list;  // a view of StoreModels' substitutes
};

void Tmain::TabDeleter::operator()(SubstituteRoom* t) const { delete t; }

using Mode = SubstituteDialog::Mode;

void Tmain::buildSubstitutes(QWidget* dutyTab) {
    subs_.reset(new SubstituteRoom);
    auto* b = new QPushButton(QStringLiteral("代理一覧…"), dutyTab);
    b->setObjectName(QStringLiteral("SubListButton"));
    b->setToolTip(QStringLiteral("代理・交代の一覧（メンバー名の右クリックからも立てられます）"));
    b->setGeometry(126, 4, 82, 23);
    connect(b, &QPushButton::clicked, this, &Tmain::openSubstituteList);
    subs_->listButton = b;
    // The view by duty has no history buttons: Ctrl+Z there takes back the last substitute
    // change, which is a step of the duty groups' history (their editor's tab may be out of reach
    // while they are unsaved). The date box keeps Ctrl+Z for its own text.
    auto* undoKey = new QShortcut(QKeySequence::Undo, dutyTab);
    undoKey->setObjectName(QStringLiteral("SubUndoKey"));
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, &Tmain::undoSubstituteChange);
}

bool Tmain::substituteChangeToUndo() const {
    return !LoadFailed && history_ != nullptr && history_->undoName(partOf(StoreId::Groups)) == kSubstituteStep;
}

void Tmain::undoSubstituteChange() {
    // Only a step of the substitutes: a change of the groups' editor is taken back where it shows.
    if (!substituteChangeToUndo()) return;
    historyStep(StoreId::Groups, true);
}

bool Tmain::changeSubstitutes(const std::function<EditResult(Store&)>& edit) {
    if (LoadFailed) return false;
    EditResult r;
    recordGroupChange([&] { r = edit(*store_); });
    showOutcomeBox(r);
    if (!r.changed()) return false;
    markChanged(StoreId::Groups);
    if (subs_->list && !r.entries.empty()) subs_->list->selectEntry(r.entries.back());
    return true;
}

void Tmain::showMemberMenu(int group, int team, Date day, int position, QPoint globalPos) {
    if (LoadFailed || (subs_->menu && subs_->menu->isVisible())) return;
    const auto place = listedPlace(*store_, group, team, day, position);
    if (!place) return;
    const int64_t listed = place->listed;
    const int entry = place->entry;
    const bool known = listed >= 1 && listed <= store_->MemCount;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("SubMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("%1 の代理").arg(ui::fromSj(memberNameText(*store_, listed))));
    auto action = [&](const char* name, const QString& text, bool enabled, std::function<void()> run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    action("SubAddAction", QStringLiteral("代理を立てる…(&S)"), known && entry < 0,
           [this, group, listed, day] { openSubstituteDialog(static_cast<int>(Mode::Add), group, listed, day); });
    action("SubSwapAction", QStringLiteral("交代…(&K)"), known && entry < 0,
           [this, group, listed, day] { openSubstituteDialog(static_cast<int>(Mode::Swap), group, listed, day); });
    action("SubCancelAction", QStringLiteral("取り消す(&U)"), entry >= 0, [this, entry] { cancelSubstituteAsked(entry); });
    action("SubAwayAction", QStringLiteral("不在を登録…(&F)"), known,
           [this, listed, day] { openAbsenceDialog(listed, day); });
    action("SubUndoAction", QStringLiteral("元に戻す(&Z)"), substituteChangeToUndo(), [this] { undoSubstituteChange(); });
    menu->addSeparator();
    action("SubListAction", QStringLiteral("代理一覧…(&L)"), true, [this] { openSubstituteList(); });
    subs_->menu = menu;
    menu->popup(globalPos);
}

void Tmain::openSubstituteDialog(int mode, int group, int64_t absent, Date day, int entry) {
    const auto m = static_cast<Mode>(mode);
    SubstituteDialog::Values start;
    if (m == Mode::Change) {
        if (entry < 0 || static_cast<size_t>(entry) >= store_->Subs.entries.size()) return;
        const Substitute& e = store_->Subs.entries[static_cast<size_t>(entry)];
        start = {substituteGroupIndex(*store_, e.group), e.absent, e.cover, e.from, e.to, e.from, ui::fromSj(e.note)};
    } else {
        start.group = group;
        start.absent = static_cast<int>(absent);
        start.from = start.to = start.returnDay = day;
    }
    auto propose = [this](int g, int a, int b, Date d) -> std::optional<Date> {
        try {
            return proposeReturnDay(*store_, g, a, b, d.addDays(1));
        } catch (const UserError&) {
            return std::nullopt;  // a group the views refuse: the user picks the day
        }
    };
    auto apply = [this, m, entry](const SubstituteDialog::Values& v) {
        const TypedText note = checkNoteInput(v.note.toStdString());
        if (!note.accepted()) {
            boxes_->warning(QString::fromStdString(note.refusal));
            return false;
        }
        if (v.group < 0 || v.group >= store_->TobCount) return false;
        const Substitute e{store_->TobTable[static_cast<size_t>(v.group)].Title, v.from, v.to, v.absent, v.cover, note.bytes};
        const Substitute back{e.group, v.returnDay, v.returnDay, v.cover, v.absent, e.note};
        if (!coverFits(e, m == Mode::Change ? entry : -1)) return false;
        if (m == Mode::Swap && !coverFits(back, -1)) return false;
        switch (m) {
            case Mode::Add: return changeSubstitutes([e](Store& s) { return addSubstitute(s, e); });
            case Mode::Swap: return changeSubstitutes([e, d = v.returnDay](Store& s) { return addSwap(s, e, d); });
            case Mode::Change: return changeSubstitutes([e, entry](Store& s) { return changeSubstitute(s, entry, e); });
        }
        return false;
    };
    // Opened from the list, the dialog belongs to it, so that both wait for it.
    QWidget* parent = subs_->list && subs_->list->isVisible() && subs_->list->isActiveWindow() ? static_cast<QWidget*>(subs_->list)
                                                                                              : static_cast<QWidget*>(this);
    auto* dialog = new SubstituteDialog(parent, m, groupTitles_, memberNames_, start, propose, apply);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

bool Tmain::coverFits(const Substitute& e, int ignoreEntry) {
    const CoverClash clash = coverClash(*store_, e, ignoreEntry);
    const QString cover = ui::fromSj(memberNameText(*store_, e.cover));
    if (clash.sameGroup) {
        // B would stand in two places of one group's duties that day, and only check would say so.
        boxes_->warning(QStringLiteral("%1 は %2 にこの当番グループ（%3）の当番をすでにしています。別の人を選んでください。")
                            .arg(cover, ui::fromSj(clash.sameGroup->text('/')), ui::fromSj(e.group)));
        return false;
    }
    if (clash.otherGroups.empty()) return true;
    QStringList where;
    for (const auto& [g, day] : clash.otherGroups)
        where << QStringLiteral("%1（%2）").arg(ui::fromSj(store_->TobTable[static_cast<size_t>(g)].Title), ui::fromSj(day.text('/')));
    const QString question = QStringLiteral("%1 はその日、ほかの当番グループの当番もあります: %2。\rこのまま登録しますか？")
                                 .arg(cover, where.join(QStringLiteral("、")));
    return boxes_->show(ui::BoxKind::Warning, question, ui::BoxButtons::YesNo) == ui::BoxAnswer::Yes;
}

void Tmain::openAbsenceDialog(int64_t member, Date day) {
    if (LoadFailed) return;
    // The plan the lines show, kept for the covers the user chooses.
    auto plan = std::make_shared<AbsencePlan>();
    auto makePlan = [this, plan](int m, Date from, Date to) {
        std::vector<AbsenceDialog::Line> lines;
        try {
            *plan = planAbsence(*store_, m, from, to);
        } catch (const UserError& e) {
            *plan = AbsencePlan{m, from, to, {}};
            boxes_->warning(ui::fromSj(e.text()));
        }
        for (const AbsenceDay& d : plan->days)
            lines.push_back({ui::fromSj(d.day.text('/')), ui::fromSj(absenceDutyText(*store_, d)), static_cast<int>(d.cover)});
        return lines;
    };
    auto apply = [this, plan](const std::vector<int>& covers) {
        AbsencePlan chosen = *plan;
        bool any = false;
        for (size_t i = 0; i < chosen.days.size() && i < covers.size(); ++i) {
            chosen.days[i].cover = covers[i];
            any = any || covers[i] != 0;
        }
        if (!any) {
            boxes_->warning(QStringLiteral("代理が一人も選ばれていません。"));
            return false;
        }
        // A cover chosen by hand who already serves in the group that day would stand twice.
        for (const AbsenceDay& d : chosen.days) {
            if (d.cover == 0) continue;
            const Substitute e{store_->TobTable[static_cast<size_t>(d.group)].Title, d.day, d.day,
                               static_cast<int32_t>(chosen.member), static_cast<int32_t>(d.cover), {}};
            if (const CoverClash clash = coverClash(*store_, e); clash.sameGroup) {
                boxes_->warning(QStringLiteral("%1 は %2 にこの当番グループ（%3）の当番をすでにしています。別の人を選んでください。")
                                    .arg(ui::fromSj(memberNameText(*store_, d.cover)), ui::fromSj(d.day.text('/')),
                                         ui::fromSj(e.group)));
                return false;
            }
        }
        // All the days as one step: one undo takes the whole absence back.
        return changeSubstitutes([chosen](Store& s) { return recordAbsence(s, chosen); });
    };
    QWidget* parent = subs_->list && subs_->list->isVisible() && subs_->list->isActiveWindow() ? static_cast<QWidget*>(subs_->list)
                                                                                              : static_cast<QWidget*>(this);
    auto* dialog = new AbsenceDialog(parent, memberNames_, static_cast<int>(member), day, day, makePlan, apply);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Tmain::makeSubstituteList() {
    if (subs_->list) return;
    auto* list = new SubstituteListDialog(this, models_->substitutes());
    // The model is kept up to date while the list is in sight; hidden, it waits.
    new OnEvent(list, QEvent::Hide, [this] { models_->showingSubstitutes(false); });
    list->onAdd = [this] {
        openSubstituteDialog(static_cast<int>(Mode::Add), store_->TobCount > 0 ? 0 : -1, 0, Clock::today());
    };
    list->onAway = [this] { openAbsenceDialog(0, Clock::today()); };
    list->onChange = [this](int entry) { openSubstituteDialog(static_cast<int>(Mode::Change), -1, 0, Date(), entry); };
    list->onRemove = [this](int entry) { removeSubstituteAsked(entry); };
    list->onSave = [this] { saveButtonClick(StoreId::Groups); };
    subs_->list = list;
    list->showChanged(changed(StoreId::Groups));
}

void Tmain::warmSubstituteList() {
    if (LoadFailed || subs_->list) return;
    makeSubstituteList();
    // Its window made and its controls drawn once where no one sees them (its lines are read
    // only when it opens): the first open has the model to read and the window to map.
    subs_->list->winId();
    QImage image(subs_->list->size(), QImage::Format_ARGB32_Premultiplied);
    subs_->list->render(&image);
}

void Tmain::openSubstituteList() {
    if (LoadFailed) return;
    makeSubstituteList();
    models_->showingSubstitutes(true);
    subs_->list->fitColumns();
    subs_->list->show();
    subs_->list->raise();
    subs_->list->activateWindow();
}

void Tmain::cancelSubstituteAsked(int entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= store_->Subs.entries.size()) return;
    const int partner = swapPartner(store_->Subs, entry);
    if (partner < 0) {
        changeSubstitutes([entry](Store& s) { return removeSubstitute(s, entry); });
        return;
    }
    // Half a swap would leave one member with the duty twice and the other with none.
    const QString question = QStringLiteral("この日は交代の片方です（もう一方: %1）。\r両方の日を取り消しますか？\r"
                                            "「いいえ」はこの日だけを取り消します。")
                                 .arg(ui::fromSj(substituteLabel(*store_, partner)));
    switch (boxes_->show(ui::BoxKind::Information, question, ui::BoxButtons::YesNoCancel)) {
        case ui::BoxAnswer::Yes: changeSubstitutes([entry](Store& s) { return removeSwap(s, entry); }); break;
        case ui::BoxAnswer::No: changeSubstitutes([entry](Store& s) { return removeSubstitute(s, entry); }); break;
        default: break;
    }
}

void Tmain::removeSubstituteAsked(int entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= store_->Subs.entries.size()) return;
    const int partner = swapPartner(store_->Subs, entry);
    QString what = ui::fromSj(substituteLabel(*store_, entry));
    if (partner >= 0) what = QStringLiteral("交代 %1 と %2").arg(what, ui::fromSj(substituteLabel(*store_, partner)));
    const QString question = QStringLiteral("%1 を削除しますか？").arg(what);
    if (boxes_->show(ui::BoxKind::Information, question, ui::BoxButtons::YesNoDefaultNo) != ui::BoxAnswer::Yes) return;
    changeSubstitutes([entry](Store& s) { return removeSwap(s, entry); });
}

void Tmain::substituteListChanged(bool changed) {
    if (subs_ && subs_->list) subs_->list->showChanged(changed);
}

}  // namespace rotamint
