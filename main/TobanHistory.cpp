// Undo and redo of Tmain: one history per store (a QUndoStack), one step per user action, each
// step a StoreChange of the core (editing/StoreHistory.h). The marker of a store follows its
// history's clean state: undoing back to what was loaded or saved clears 変更あり again.
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <functional>
#include <utility>

#include "Toban.h"
#include "editing/StoreHistory.h"

namespace rotamint {

namespace {

constexpr int kUndoLimit = 100;

StorePart partOf(StoreId store) {
    switch (store) {
        case StoreId::Calendar: return StorePart::Calendar;
        case StoreId::Members: return StorePart::Members;
        case StoreId::Groups: break;
    }
    return StorePart::Groups;
}

// One user action. The action has already run when the command is pushed, so its first redo
// does nothing. Undo shows where the editor stood before the action, redo where it stood after.
class StoreCommand : public QUndoCommand {
public:
    using Place = std::pair<int, int>;
    using Show = std::function<void(Place)>;
    StoreCommand(Store& store, StoreChange change, int mergeKey, Place before, Place after, Show show)
        : store_(store), change_(std::move(change)), mergeKey_(mergeKey), before_(before), after_(after),
          show_(std::move(show)) {}

    void undo() override {
        change_.revert(store_);
        show_(before_);
    }
    void redo() override {
        if (pushed_) {
            pushed_ = false;
            return;
        }
        change_.apply(store_);
        show_(after_);
    }
    int id() const override { return mergeKey_; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const StoreCommand*>(other);
        if (!change_.absorb(later->change_)) return false;
        after_ = later->after_;
        // Typed back to what it was: the step goes (and the history may be clean again).
        setObsolete(change_.empty());
        return true;
    }

private:
    Store& store_;
    StoreChange change_;
    int mergeKey_;
    Place before_, after_;
    Show show_;
    bool pushed_ = true;
};

// Takes Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z from a text box for the page's shortcuts. A box whose
// text the store takes key by key counts every key event as a change (even one that changes
// nothing); the releases of the keys of an undo or redo are not typing, so they do not reach it
// and do not mark the store changed again.
class HistoryKeys : public QObject {
public:
    HistoryKeys(QObject* parent, bool storeText) : QObject(parent), storeText_(storeText) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress: afterShortcut_ = false; return false;
            case QEvent::KeyRelease: return afterShortcut_;
            case QEvent::ShortcutOverride: break;
            default: return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
                          key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
        if (!undo && !redo) return false;
        if (!storeText_) {
            if (const auto* edit = qobject_cast<const QLineEdit*>(watched))
                if (undo ? edit->isUndoAvailable() : edit->isRedoAvailable()) return false;
        }
        afterShortcut_ = storeText_;
        e->ignore();  // not the box's: the shortcut of the page runs
        return true;
    }

private:
    bool storeText_;
    bool afterShortcut_ = false;
};

}  // namespace

struct Tmain::HistoryRoom {
    struct PerStore {
        std::unique_ptr<QUndoStack> stack;
        QPushButton* undo = nullptr;
        QPushButton* redo = nullptr;
    };
    std::array<PerStore, 3> stores;
    int recording = 0;      // an action inside an action is part of the outer step
    bool stepping = false;  // an undo or redo is showing its step

    PerStore& of(StoreId id) { return stores[static_cast<size_t>(id)]; }

    ~HistoryRoom() {
        // The stacks say they are clean as they go; the markers they would set are gone by now.
        for (PerStore& s : stores)
            if (s.stack) s.stack->blockSignals(true);
    }
};

void Tmain::TabDeleter::operator()(HistoryRoom* t) const { delete t; }

void Tmain::buildHistory() {
    history_.reset(new HistoryRoom);
    for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) {
        auto stack = std::make_unique<QUndoStack>();
        stack->setUndoLimit(kUndoLimit);
        // The single place that sets markers stays setChanged; the history only tells it.
        connect(stack.get(), &QUndoStack::cleanChanged, this, [this, id](bool clean) { setChanged(id, !clean); });
        history_->of(id).stack = std::move(stack);
    }
    // The keys act on the editor shown, wherever the keyboard is in the window: in its page, on
    // its tab, or nowhere after the control that had it went away.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    undoKey->setContext(Qt::WindowShortcut);
    connect(undoKey, &QShortcut::activated, this, [this] {
        if (const auto id = shownEditor()) historyStep(*id, true);
    });
    auto* redoKey = new QShortcut(this);
    redoKey->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoKey->setContext(Qt::WindowShortcut);
    connect(redoKey, &QShortcut::activated, this, [this] {
        if (const auto id = shownEditor()) historyStep(*id, false);
    });
}

void Tmain::addHistoryControls(StoreId store, QWidget* page, QPushButton* undo, QPushButton* redo) {
    HistoryRoom::PerStore& h = history_->of(store);
    h.undo = undo;
    h.redo = redo;
    undo->setEnabled(false);
    redo->setEnabled(false);
    undo->setToolTip(QStringLiteral("直前の変更を取り消す (Ctrl+Z)"));
    redo->setToolTip(QStringLiteral("取り消した変更をやり直す (Ctrl+Y)"));
    QUndoStack* stack = h.stack.get();
    connect(stack, &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    connect(undo, &QPushButton::clicked, this, [this, store] { historyStep(store, true); });
    connect(redo, &QPushButton::clicked, this, [this, store] { historyStep(store, false); });
    (void)page;
}

// While a step is shown, the handlers that the refreshed controls run (a name box set to the
// restored name) only echo what the store already holds: they do nothing. The member and group
// histories are apart, so a step is refused (and taken back at once) when it would leave a team
// or a substitute naming a member who is not there.
void Tmain::historyStep(StoreId store, bool back) {
    QUndoStack* stack = history_->of(store).stack.get();
    if (LoadFailed || history_->stepping || history_->recording > 0) return;
    if (back ? !stack->canUndo() : !stack->canRedo()) return;
    const QScopedValueRollback stepping(history_->stepping, true);
    const bool checked = store != StoreId::Calendar;
    const auto unknownBefore = checked ? unknownMembers(*store_) : std::set<std::string>{};
    back ? stack->undo() : stack->redo();
    if (!checked || std::ranges::includes(unknownBefore, unknownMembers(*store_))) return;
    back ? stack->redo() : stack->undo();
    boxes_->warning(back ? QStringLiteral("班または代理・交代が、いないメンバーを指すことになるため、元に戻せません。")
                         : QStringLiteral("班または代理・交代が、いないメンバーを指すことになるため、やり直せません。"));
}

void Tmain::takeHistoryKeys(QWidget* box, bool storeText) { box->installEventFilter(new HistoryKeys(box, storeText)); }

void Tmain::recordIn(StoreId store, const std::function<void()>& action, int mergeKey) {
    HistoryRoom& h = *history_;
    if (h.stepping) return;
    if (h.recording > 0 || LoadFailed) {
        action();
        return;
    }
    const HistoryPlace before = historyPlace(store);
    const bool markedBefore = changed(store);
    const StoreSnapshot snapshot(*store_, partOf(store));
    {
        const QScopedValueRollback inAction(h.recording, h.recording + 1);
        action();
    }
    // A load failed inside the action: the window is closing on a partial table.
    if (LoadFailed) return;
    StoreChange change(snapshot, *store_);
    if (change.empty()) {
        // A key that changed nothing (an arrow, the Ctrl of Ctrl+Z) is no change to save or
        // undo: the marker stays as it was, in step with the history's buttons.
        if (!markedBefore) setChanged(store, false);
        return;
    }
    const HistoryPlace after = historyPlace(store);
    h.of(store).stack->push(new StoreCommand(*store_, std::move(change), mergeKey, {before.a, before.b}, {after.a, after.b},
                                             [this, store](StoreCommand::Place p) { showHistoryStep(store, {p.first, p.second}); }));
}

void Tmain::recordGroupChange(const std::function<void()>& edit) { recordIn(StoreId::Groups, edit); }

void Tmain::clearHistory(StoreId store) {
    history_->of(store).stack->clear();  // and clean again
}

Tmain::HistoryPlace Tmain::historyPlace(StoreId store) const {
    switch (store) {
        case StoreId::Calendar: return calendarPlace();
        case StoreId::Members: return membersPlace();
        case StoreId::Groups: break;
    }
    return groupsPlace();
}

void Tmain::showHistoryStep(StoreId store, HistoryPlace place) {
    switch (store) {
        case StoreId::Calendar: showCalendarStep(place); return;
        case StoreId::Members: showMembersStep(place); return;
        case StoreId::Groups: showGroupsStep(place); return;
    }
}

}  // namespace rotamint
