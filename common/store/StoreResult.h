#pragma once
// What a reader or writer reports. The window turns it into the wait cursor, a box, LoadFailed
// and the change markers; the readers and writers themselves show nothing.
#include <string>
#include <vector>

namespace rotamint {

// How a load treats the folder: Repair completes an interrupted save and sweeps the temporaries
// of killed ones first; ReadOnly writes nothing at all (files/FolderLoad.h).
enum class LoadMode { Repair, ReadOnly };
// Whether a load takes the hash of the files it reads into their stamps. Only a later save of the
// store compares it (to notice someone else's change, files/StoreIo.h), so a program that never
// saves what it loads may skip it; a save of a store loaded without it is refused as one of
// others' changes, never let through.
enum class StampHash { Taken, Skipped };

struct StoreResult {
    enum class Kind {
        Ok,
        Invalid,        // the checks of a save (or of a reload) refused; nothing written or read
        Failed,         // a load or a write failed
        LostAtLoad,     // a save refused because the store's load did not keep the whole file
        ChangedOnDisk,  // a save refused because someone else changed the file since it was read
        LinkedOutside,  // a save refused because the data file is a link to a file outside the folder
        SaveInProgress, // a read-only load met a save in progress (a commit record, a file replaced
                        // while it was read): nothing of it is used; try again later
    };
    Kind kind = Kind::Ok;
    // The box text, Shift_JIS bytes: the store's message, and for a failed save a CR and the
    // failure's description in square brackets; for Invalid the validation box's text; for the
    // two refusals the question to put to the user (see SaveConsent).
    std::string message;
    // More for a box's detail area (Shift_JIS, lines joined by CR): the file's path, the system's
    // reason, a malformed line's number and bytes, what a load did not keep. May be empty.
    std::string detail;
    // A load that succeeded may still not have kept everything the file holds (a cut title, the
    // days after the 15000th, a file with LF line ends): one Shift_JIS line per finding; message
    // then holds a warning's first line and detail the path and these lines. The store
    // remembers them too, so that a save asks first.
    std::vector<std::string> notKept;
    // A group save found that another program had saved "member.txt" since this one read it,
    // carried the teams' lists and the substitutes over to that file's numbering, and took its
    // member list into the store: every list that shows members must be filled again.
    bool membersReloaded = false;
    // A member reload found another list in "member.txt" than the one the teams' lists are
    // numbered against, and carried the lists and the substitutes in memory over to it: the
    // group editor shows them anew, and no earlier step of the groups may be restored.
    bool groupsCarried = false;

    bool ok() const { return kind == Kind::Ok; }
    // A refusal that the user may overrule: ask, then save again with the matching consent.
    bool needsConsent() const {
        return kind == Kind::LostAtLoad || kind == Kind::ChangedOnDisk || kind == Kind::LinkedOutside;
    }
    static StoreResult success() { return {}; }
    static StoreResult failed(std::string text, std::string detail = {}) {
        return {Kind::Failed, std::move(text), std::move(detail), {}, false, false};
    }
    static StoreResult invalid(std::string text) { return {Kind::Invalid, std::move(text), {}, {}, false, false}; }
};

// What the user agreed to when a save was refused with needsConsent().
//   auto r = CalSave(store, dir);
//   if (r.kind == StoreResult::Kind::ChangedOnDisk && userSaysOverwrite)
//       r = CalSaveConsented(store, dir, {.overwriteOthersChange = true});
struct SaveConsent {
    bool writeDespiteLoss = false;       // write back a store whose load did not keep everything
    bool overwriteOthersChange = false;  // replace a file someone else changed since the load
    // Write through a data file that is a symbolic link to a file outside the data folder (a
    // shared file linked into the folder): the link's target is replaced, wherever it is.
    bool writeThroughLink = false;
    static SaveConsent all() { return {true, true, true}; }
};

}  // namespace rotamint
