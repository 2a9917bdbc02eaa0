#include "EditHistory.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <string>
#include <utility>

namespace rotamint {

namespace {

constexpr int kUndoLimit = 100;

// One user action. The action has already run when the command is pushed, so its first redo
// does nothing. Undo shows where the editor stood before the action, redo where it stood after.
class StoreCommand : public QUndoCommand {
public:
    using Place = EditHistory::Place;
    using Show = std::function<void(Place)>;
    StoreCommand(const QString& name, Store& store, StoreChange change, int mergeKey, Place before, Place after,
                 const Show* show)
        : QUndoCommand(name), store_(store), change_(std::move(change)), mergeKey_(mergeKey), before_(before),
          after_(after), show_(show) {}

    void undo() override {
        change_.revert(store_);
        (*show_)(before_);
    }
    void redo() override {
        if (pushed_) {
            pushed_ = false;
            return;
        }
        change_.apply(store_);
        (*show_)(after_);
    }
    const StoreChange& change() const { return change_; }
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
    const Show* show_;  // the editor's, which outlives the stack
    bool pushed_ = true;
};

size_t indexOf(StorePart part) { return static_cast<size_t>(part); }

}  // namespace

struct EditHistory::PerPart {
    QUndoStack stack;
    Editor editor;
};

EditHistory::EditHistory(Store& store, std::function<bool()> halted, QObject* parent)
    : QObject(parent), store_(store), halted_(std::move(halted)) {
    for (StorePart part : {StorePart::Calendar, StorePart::Members, StorePart::Groups}) {
        auto p = std::make_unique<PerPart>();
        p->stack.setUndoLimit(kUndoLimit);
        connect(&p->stack, &QUndoStack::cleanChanged, this, [this, part](bool clean) { emit cleanChanged(part, clean); });
        parts_[indexOf(part)] = std::move(p);
    }
}

EditHistory::~EditHistory() {
    // The stacks say they are clean as they go; whoever listened is gone by now.
    for (auto& p : parts_) p->stack.blockSignals(true);
}

EditHistory::PerPart& EditHistory::of(StorePart part) const { return *parts_[indexOf(part)]; }

void EditHistory::addEditor(StorePart part, Editor editor) { of(part).editor = std::move(editor); }

void EditHistory::attachButtons(StorePart part, QPushButton* undo, QPushButton* redo) {
    QUndoStack* stack = &of(part).stack;
    undo->setEnabled(stack->canUndo());
    redo->setEnabled(stack->canRedo());
    auto tips = [undo, redo](const QString& undoText, const QString& redoText) {
        undo->setToolTip(undoText.isEmpty() ? QStringLiteral("直前の変更を取り消す (Ctrl+Z)")
                                            : QStringLiteral("元に戻す: %1 (Ctrl+Z)").arg(undoText));
        redo->setToolTip(redoText.isEmpty() ? QStringLiteral("取り消した変更をやり直す (Ctrl+Y)")
                                            : QStringLiteral("やり直し: %1 (Ctrl+Y)").arg(redoText));
    };
    tips(stack->undoText(), stack->redoText());
    connect(stack, &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    connect(stack, &QUndoStack::indexChanged, undo, [stack, tips] { tips(stack->undoText(), stack->redoText()); });
    connect(stack, &QUndoStack::cleanChanged, undo, [stack, tips] { tips(stack->undoText(), stack->redoText()); });
}

EditHistory::Recorded EditHistory::record(StorePart part, const QString& name, const std::function<void()>& action,
                                           int mergeKey) {
    if (stepping_) return Recorded::NotRecorded;
    if (recording_ > 0 || halted_()) {
        action();
        return Recorded::NotRecorded;
    }
    PerPart& p = of(part);
    const Place before = p.editor.place();
    const StoreSnapshot snapshot(store_, part);
    {
        const QScopedValueRollback inAction(recording_, recording_ + 1);
        action();
    }
    // A load failed inside the action: the window is closing on a partial table.
    if (halted_()) return Recorded::NotRecorded;
    StoreChange change(snapshot, store_);
    if (change.empty()) return Recorded::NothingChanged;
    const Place after = p.editor.place();
    p.stack.push(new StoreCommand(name, store_, std::move(change), mergeKey, before, after, &p.editor.show));
    return Recorded::Step;
}

EditHistory::Outcome EditHistory::step(StorePart part, Step step) {
    if (halted_() || stepping_ || recording_ > 0) return Outcome::Nothing;
    PerPart& p = of(part);
    const bool back = step == Step::Undo;
    if (back ? !p.stack.canUndo() : !p.stack.canRedo()) return Outcome::Nothing;
    const QScopedValueRollback stepping(stepping_, true);
    // Every command on the stacks is a StoreCommand. A refused step is not taken at all, so the
    // editor stays where the user is.
    const auto* next = static_cast<const StoreCommand*>(p.stack.command(back ? p.stack.index() - 1 : p.stack.index()));
    if (p.editor.checksMembers && next->change().bringsInMissingMembers(store_, !back)) return Outcome::Refused;
    back ? p.stack.undo() : p.stack.redo();
    return Outcome::Done;
}

void EditHistory::clear(StorePart part) { of(part).stack.clear(); }

bool EditHistory::isClean(StorePart part) const { return of(part).stack.isClean(); }

QString EditHistory::undoName(StorePart part) const { return of(part).stack.undoText(); }

QString EditHistory::redoName(StorePart part) const { return of(part).stack.redoText(); }

}  // namespace rotamint
