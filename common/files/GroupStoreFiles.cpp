/*
 * Loads and saves the duty groups and their substitutes as one unit. A load runs groups first and
 * then substitutes, merging what the two could not keep. A save passes every check for both files
 * before commitFiles replaces either, and then brings the store's stamps in line with the outcome.
 */
#include "files/GroupStoreFiles.h"

#include <vector>

#include "files/GroupFile.h"
#include "files/SaveCommit.h"
#include "files/StoreIo.h"
#include "files/SubstituteFile.h"
#include "files/Validation.h"
#include "text/Messages.h"
#include "text/SjisText.h"

namespace rotamint {

StoreResult GroupStoreLoad(Store& store, const std::filesystem::path& dataDir) {
    StoreResult groups = TobLoad(store, dataDir);
    if (!groups.ok()) {
        // The substitutes of the last load would name groups that are not all there.
        store.Subs = SubTable{};
        return groups;
    }
    StoreResult subs = SubLoad(store, dataDir);
    if (!subs.ok()) return subs;
    // When only one load left something out, its result already tells everything; merging is
    // needed only when both did.
    if (subs.notKept.empty()) return groups;
    if (groups.notKept.empty()) return subs;
    groups.detail += "\r\r" + subs.detail;
    groups.notKept.insert(groups.notKept.end(), subs.notKept.begin(), subs.notKept.end());
    return groups;
}

StoreResult GroupStoreSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    // TobSaveConsented runs TobCheck itself; the joint path below does not go through it and must
    // call it.
    if (!substitutesToWrite(store.Subs)) return TobSaveConsented(store, dataDir, consent);
    if (auto errors = TobCheck(store)) return StoreResult::invalid(std::move(*errors));
    const auto tobFile = groupFile(dataDir), subFile = substituteFile(dataDir);
    if (auto refused = checkBeforeSave(store.TobFile, tobFile, consent); !refused.ok()) return refused;
    if (auto refused = checkBeforeSave(store.SubFile, subFile, consent); !refused.ok()) return refused;

    const std::string groupText = groupBytes(store.TobTable, store.TobCount), subText = substituteBytes(store.Subs);
    // The order matters: stamps[0] and saveMessages[0] belong to the groups, index 1 to the
    // substitutes.
    const CommitFile files[] = {{tobFile, groupText}, {subFile, subText}};
    const CommitOutcome outcome = commitFiles(dataDir, files);
    const std::string saveMessages[] = {msg::groupSave(), msg::substituteSave()};
    if (outcome.kind == CommitOutcome::Kind::NotWritten) return commitFailure(outcome, files, saveMessages, dataDir);
    store.TobFile = StoreFile{outcome.stamps[0], {}};
    store.SubFile = StoreFile{outcome.stamps[1], {}};
    // Once written, the file keeps being written: if the only entry is deleted later, the next
    // save still replaces it instead of leaving the old entry on disk.
    store.Subs.present = true;
    // Returned only after the stamps are taken over, unlike NotWritten, which leaves the store as
    // it was.
    if (outcome.kind == CommitOutcome::Kind::Pending) return commitFailure(outcome, files, saveMessages, dataDir);
    return StoreResult::success();
}

}  // namespace rotamint
