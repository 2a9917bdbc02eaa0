// Undo and redo of Tmain: the window's side of its EditHistory. Each editor runs a user action
// through recordIn with the action's name; the store table (Toban.cpp) tells the history where
// each editor stands and how it shows a step. The marker of a store follows its history's clean
// state: undoing back to what was loaded or saved clears 変更あり again.
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "PageControl.h"
#include "Toban.h"

namespace rotamint {

namespace {

// Takes Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z from a text box for the window's shortcuts. A box whose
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
        e->ignore();  // not the box's: the window's shortcut runs
        return true;
    }

private:
    bool storeText_;
    bool afterShortcut_ = false;
};

}  // namespace

void Tmain::buildHistory() {
    history_ = new EditHistory(*store_, [this] { return LoadFailed; }, this);
    for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups}) history_->addEditor(partOf(id), historyEditor(id));
    // The single place that sets markers stays setChanged; the history only tells it.
    connect(history_, &EditHistory::cleanChanged, this, [this](StorePart part, bool clean) {
        for (StoreId id : {StoreId::Calendar, StoreId::Members, StoreId::Groups})
            if (partOf(id) == part) setChanged(id, !clean);
    });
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
    // Only while an editor is shown: the views keep Ctrl+Z for their own controls.
    auto follow = [this, undoKey, redoKey] {
        const bool editor = shownEditor().has_value();
        undoKey->setEnabled(editor);
        redoKey->setEnabled(editor);
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, follow);
    follow();
}

void Tmain::addHistoryControls(StoreId store, QPushButton* undo, QPushButton* redo) {
    history_->attachButtons(partOf(store), undo, redo);
    connect(undo, &QPushButton::clicked, this, [this, store] { historyStep(store, true); });
    connect(redo, &QPushButton::clicked, this, [this, store] { historyStep(store, false); });
}

void Tmain::historyStep(StoreId store, bool back) {
    using Step = EditHistory::Step;
    pendingStep_.reset();
    const EditHistory::Outcome outcome = history_->step(partOf(store), back ? Step::Undo : Step::Redo);
    if (outcome != EditHistory::Outcome::Nothing) models_->tell(partsOf(store), StoreCause::Step);
    // The editor shows the step's place from models that already hold what the step changed.
    if (const auto shown = std::exchange(pendingStep_, std::nullopt)) showHistoryStep(shown->first, shown->second);
    if (outcome != EditHistory::Outcome::Refused) return;
    boxes_->warning(back ? QStringLiteral("班または代理・交代が、いないメンバーを指すことになるため、元に戻せません。")
                         : QStringLiteral("班または代理・交代が、いないメンバーを指すことになるため、やり直せません。"));
}

void Tmain::takeHistoryKeys(QWidget* box, bool storeText) { box->installEventFilter(new HistoryKeys(box, storeText)); }

void Tmain::recordIn(StoreId store, const QString& name, const std::function<void()>& action, int mergeKey) {
    const bool markedBefore = changed(store);
    const EditHistory::Recorded recorded = history_->record(partOf(store), name, action, mergeKey);
    if (recorded == EditHistory::Recorded::Step) models_->tell(partsOf(store), StoreCause::Edit);
    if (recorded == EditHistory::Recorded::NothingChanged && !markedBefore) {
        // A key that changed nothing (an arrow, the Ctrl of Ctrl+Z) is no change to save or
        // undo: the marker stays as it was, in step with the history's buttons.
        setChanged(store, false);
    }
}

void Tmain::recordGroupChange(const std::function<void()>& edit) {
    recordIn(StoreId::Groups, kSubstituteStep, edit);
}

void Tmain::clearHistory(StoreId store) { history_->clear(partOf(store)); }

}  // namespace rotamint
