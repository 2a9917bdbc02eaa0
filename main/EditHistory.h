#pragma once
// Undo and redo of the window's editors: one history per part of the store (a QUndoStack), one
// named step per user action ("班削除"), each step a StoreChange of the core (StoreHistory.h).
// The history knows no tab and no widget beyond the two buttons it keeps up to date: an editor
// tells it where the editor stands and how to show a step, and the window asks it to step.
//
//   EditHistory h(store, [this] { return LoadFailed; });
//   h.addEditor(StorePart::Groups, {.place = [..] { return Place{shown, row}; },
//                                   .show = [..](Place p) { showGroupsStep(p); }, .checksMembers = true});
//   h.record(StorePart::Groups, QStringLiteral("班削除"), [&] { editor.deleteRow(); });
//   h.step(StorePart::Groups, Step::Undo);  // reverts, then shows the step where it was made
//
// Pitfalls:
// - An action runs inside record() even when nothing is recorded (during a step, inside another
//   action, after a failed load): a control refreshed by a step runs its handler, which records
//   again; that echo is dropped, since the step has already put the store as it should be.
// - The member and group histories are apart: a step that would leave a team or a substitute
//   naming a member who is not there is not taken (the store and the editor stay as they are)
//   and is reported as Refused.
// - A step merges with the one before only with the same merge key (>= 0): the keys typed into
//   one box; typed back to where it started, the step goes and the history may be clean again.
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "editing/StoreHistory.h"

class QPushButton;
class QUndoStack;

namespace rotamint {

class EditHistory : public QObject {
    Q_OBJECT
public:
    // Where an editor stood (a shown group and its row, a selected member, a month and a day).
    struct Place {
        int a = -1;
        int b = -1;
    };
    struct Editor {
        std::function<Place()> place;
        std::function<void(Place)> show;  // undo: where the step was made; redo: where it ended
        bool checksMembers = false;
    };
    enum class Step { Undo, Redo };
    enum class Outcome { Done, Nothing, Refused };

    // halted: true once the store can no longer be trusted (a load failed); nothing is recorded
    // or stepped from then on.
    EditHistory(Store& store, std::function<bool()> halted, QObject* parent = nullptr);
    ~EditHistory() override;

    void addEditor(StorePart part, Editor editor);
    // The buttons follow the history: enabled when there is a step, its name in the tooltip.
    void attachButtons(StorePart part, QPushButton* undo, QPushButton* redo);

    enum class Recorded { Step, NothingChanged, NotRecorded };
    // Runs a user action and keeps what it changed in the part as one step named `name` (none
    // when nothing changed). NotRecorded: the action ran outside the history (see above).
    Recorded record(StorePart part, const QString& name, const std::function<void()>& action, int mergeKey = -1);
    Outcome step(StorePart part, Step step);
    // After a load or a save: the history starts again from what the file holds.
    void clear(StorePart part);
    bool isClean(StorePart part) const;
    bool stepping() const { return stepping_; }
    // The name of the step an undo or redo would take ("班削除"); empty for none.
    QString undoName(StorePart part) const;
    QString redoName(StorePart part) const;

signals:
    // The part is back where it was loaded or saved, or has left it.
    void cleanChanged(StorePart part, bool clean);

private:
    struct PerPart;
    PerPart& of(StorePart part) const;

    Store& store_;
    std::function<bool()> halted_;
    std::array<std::unique_ptr<PerPart>, 3> parts_;
    int recording_ = 0;      // an action inside an action is part of the outer step
    bool stepping_ = false;  // an undo or redo is showing its step
};

}  // namespace rotamint
