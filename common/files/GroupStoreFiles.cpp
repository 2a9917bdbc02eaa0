#include "files/GroupStoreFiles.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/StoreIo.h"
#include "files/SubstituteFile.h"
#include "files/Validation.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "text/TextFile.h"

namespace rotamint {

StoreResult GroupStoreLoad(Store& store, const std::filesystem::path& dataDir) {
    StoreResult groups = TobLoad(store, dataDir);
    if (!groups.ok()) {
        // The substitutes of the last load would name groups that are not all there.
        store.Subs = SubTable{};
        return groups;
    }
    return joinGroupLoads(std::move(groups), SubLoad(store, dataDir));
}

StoreResult joinGroupLoads(StoreResult groups, StoreResult subs) {
    if (!groups.ok()) return groups;
    if (!subs.ok()) return subs;
    if (subs.notKept.empty()) return groups;
    if (groups.notKept.empty()) return subs;
    groups.detail += "\r\r" + subs.detail;
    groups.notKept.insert(groups.notKept.end(), subs.notKept.begin(), subs.notKept.end());
    return groups;
}

StoreResult GroupStoreReload(Store& store, const std::filesystem::path& dataDir) {
    const auto memFile = memberFile(dataDir);
    const bool othersMembers = changedSince(store.MemFile.stamp, memFile);
    const bool ownEdits = !membersAsNumbered(store);
    StoreResult r = GroupStoreLoad(store, dataDir);
    if (!r.ok() || !othersMembers) return r;
    StoreFile memState;
    StoreResult failure;
    const auto bytes = readStoreFile(memFile, memState, msg::memberLoad(), failure);
    if (!bytes) return failure;
    std::vector<std::string> names = memberNames(*bytes, memState);
    if (!ownEdits) {
        takeMemberList(store, std::move(names));
        store.MemFile = std::move(memState);
        r.membersReloaded = true;
        return r;
    }
    // The member edits stay; the keys still number the teams as the store's own list did.
    if (auto why = carryMemberNumbers(store.TobTable, store.TobCount, &store.Subs, names, store.MemNumbered))
        return StoreResult::failed(msg::groupLoad(), sj("ほかの人がメンバー一覧（member.txt）を変更しています") + "\r" + *why);
    return r;
}

namespace {

// The groups and substitutes of a save, carried over to the member list someone else saved to
// "member.txt" since this program read or wrote the members; the store keeps its own until the
// files are written.
struct CarriedToDisk {
    std::unique_ptr<std::array<TobData, kGroupSlots>> groups;
    SubTable subs;
    std::vector<std::string> names;  // the file's member list
    StoreFile memState;              // its stamp and what its reading did not keep
};

const std::string& othersMembersHead() {
    static const std::string s = sj("ほかの人がメンバー一覧（member.txt）を変更したため、当番グループを保存できません");
    return s;
}
const std::string& keptInMemory() {
    static const std::string s = sj("この変更は保存されずに残っています");
    return s;
}

// nullopt when "member.txt" is the list the store's numbers refer to; the carried copies when it
// is another one; a refusal (failure) when they cannot be carried: a member is gone, a name
// matches two members, the file cannot be read, or this program's own member edits are unsaved
// (taking the file's list would drop them).
std::optional<CarriedToDisk> carryToOthersMembers(const Store& store, const std::filesystem::path& dataDir,
                                                  StoreResult& refusal) {
    const auto memFile = memberFile(dataDir);
    if (!changedSince(store.MemFile.stamp, memFile)) return std::nullopt;
    if (!membersAsNumbered(store)) {
        refusal = StoreResult::failed(othersMembersHead() + "\r" +
                                      sj("この画面のメンバーの変更が保存されていません。先にメンバーを保存するか、読み直してください") +
                                      "\r" + keptInMemory());
        return std::nullopt;
    }
    CarriedToDisk c;
    const auto bytes = readStoreFile(memFile, c.memState, msg::memberLoad(), refusal);
    if (!bytes) return std::nullopt;
    c.names = memberNames(*bytes, c.memState);
    c.groups = std::make_unique<std::array<TobData, kGroupSlots>>(store.TobTable);
    c.subs = store.Subs;
    if (auto why = carryMemberNumbers(*c.groups, store.TobCount, &c.subs, store.MemNumbered, c.names)) {
        refusal = StoreResult::failed(othersMembersHead() + "\r" + *why + "\r" + keptInMemory(), fileDetail(memFile, {}));
        return std::nullopt;
    }
    return c;
}

}  // namespace

StoreResult GroupStoreSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    if (auto errors = TobCheck(store)) return StoreResult::invalid(std::move(*errors));
    StoreResult refusal;
    std::optional<CarriedToDisk> carried = carryToOthersMembers(store, dataDir, refusal);
    if (!refusal.ok()) return refusal;
    if (!carried && !substitutesToWrite(store.Subs)) return TobSaveConsented(store, dataDir, consent);

    const auto& groups = carried ? *carried->groups : store.TobTable;
    const SubTable& subs = carried ? carried->subs : store.Subs;
    const bool withSubs = substitutesToWrite(subs);
    const auto tobFile = groupFile(dataDir), subFile = substituteFile(dataDir);
    if (auto refused = checkBeforeSave(store.TobFile, tobFile, consent); !refused.ok()) return refused;
    if (withSubs)
        if (auto refused = checkBeforeSave(store.SubFile, subFile, consent); !refused.ok()) return refused;
    // The numbers are written against the list just read: it must still be the one in the file.
    if (carried && changedSince(carried->memState.stamp, memberFile(dataDir)))
        return StoreResult::failed(othersMembersHead() + "\r" + keptInMemory());

    const TextPieces groupText = [&groups, &store](const PieceSink& put) { groupPieces(groups, store.TobCount, put); };
    const TextPieces subText = [&subs](const PieceSink& put) { substitutePieces(subs, put); };
    std::vector<CommitFile> files = {{tobFile, {}, groupText}};
    if (withSubs) files.push_back({subFile, {}, subText});
    const CommitOutcome outcome = commitFiles(dataDir, files);
    const std::string saveMessages[] = {msg::groupSave(), msg::substituteSave()};
    if (outcome.kind == CommitOutcome::Kind::NotWritten) return commitFailure(outcome, files, saveMessages, dataDir);
    if (carried) {
        // The window now shows the file's members, numbered as the files just written number them.
        store.TobTable = std::move(*carried->groups);
        store.Subs = std::move(carried->subs);
        takeMemberList(store, std::move(carried->names));
        store.MemFile = std::move(carried->memState);
    }
    store.TobFile = StoreFile{outcome.stamps[0], {}};
    if (withSubs) {
        store.SubFile = StoreFile{outcome.stamps[1], {}};
        store.Subs.present = true;
    }
    StoreResult result =
        outcome.kind == CommitOutcome::Kind::Pending ? commitFailure(outcome, files, saveMessages, dataDir) : StoreResult::success();
    result.membersReloaded = carried.has_value();
    return result;
}

}  // namespace rotamint
