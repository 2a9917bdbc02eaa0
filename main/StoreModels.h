#pragma once
// The window's item models over the store, and the one door through which the places that
// change the store (a recorded edit, an undo or a redo, a load, a save, a revert) say so. Each
// model then announces exactly the rows that differ (StoreListModel, SubstituteTableModel), and
// `changed` tells every view what part of the store moved. A view follows by itself: a list on
// one of the models needs nothing more; a view that draws from the store (the two views, the
// group editor's rows) refreshes when shown, or marks itself stale while hidden and refreshes
// when it is shown again. No handler refreshes another tab by hand.
//
//   StoreModels models(store);
//   combo->setModel(models.memberNames());
//   connect(&models, &StoreModels::changed, view, [..](StoreParts p) { if (p.groups) ... });
//   ... an edit, an undo, a load ...
//   models.tell(StoreParts::of(StorePart::Groups), StoreCause::Edit);
//
// The substitutes' model is the dear one (10 000 entries at full capacity): it is synced only
// while a view of it is shown (showingSubstitutes), and when one is shown again.
#include <QObject>

#include "StoreListModels.h"
#include "SubstituteTableModel.h"
#include "editing/StoreHistory.h"
#include "store/Store.h"

namespace rotamint {

// What changed the store: a user's edit, an undo or a redo, a read of the files, a write (which
// may renumber), so that a view can keep to its own rule (a list that selects its first line
// after a load).
enum class StoreCause { Edit, Step, Load, Save };

// The parts of the store that a change touched.
struct StoreParts {
    bool calendar = false;
    bool members = false;
    bool groups = false;  // the duty groups and the substitutes, which are saved with them

    static StoreParts of(StorePart part) {
        return {part == StorePart::Calendar, part == StorePart::Members, part == StorePart::Groups};
    }
    static StoreParts all() { return {true, true, true}; }
    StoreParts operator|(StoreParts o) const { return {calendar || o.calendar, members || o.members, groups || o.groups}; }
    bool any() const { return calendar || members || groups; }
};

class StoreModels : public QObject {
    Q_OBJECT
public:
    explicit StoreModels(const Store& store, QObject* parent = nullptr);

    StoreListModel* memberNames() const { return members_; }
    StoreListModel* groupTitles() const { return groups_; }
    SubstituteTableModel* substitutes() const { return subs_; }

    // The store changed in `parts` (any of it: the models compare and announce only what
    // differs), then `changed(parts)`.
    void tell(StoreParts parts, StoreCause cause);
    // Whether a view of the substitutes is on screen; becoming shown brings the model up to
    // date first.
    void showingSubstitutes(bool shown);

signals:
    void changed(StoreParts parts, StoreCause cause);

private:
    StoreListModel* members_;
    StoreListModel* groups_;
    SubstituteTableModel* subs_;
    bool subsShown_ = false;
    bool subsStale_ = true;
};

}  // namespace rotamint
