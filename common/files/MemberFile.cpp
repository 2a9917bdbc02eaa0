#include "files/MemberFile.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "text/Codec.h"
#include "files/GroupFile.h"
#include "files/SaveCommit.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "files/StoreIo.h"
#include "files/GroupStoreFiles.h"
#include "files/SubstituteFile.h"
#include "substitutes/Substitutes.h"
#include "text/TextFile.h"
#include "files/Validation.h"

namespace rotamint {

StoreResult MemLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode) {
    for (int i = 0; i < kMaxMembers; ++i) {
        store.MemTable[static_cast<size_t>(i)].clear();
        store.MemKeys[static_cast<size_t>(i)].clear();
    }
    store.MemCount = 0;
    const auto file = memberFile(dataDir);
    StoreResult failure;
    const auto bytes = readStoreFile(file, store.MemFile, msg::memberLoad(), failure, mode);
    if (!bytes) return failure;
    const auto lines = splitLines(*bytes);
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string_view line = lines[l];
        if (isBlank(line)) continue;
        if (store.MemCount == kMaxMembers) {
            const auto more = std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(l), lines.end(),
                                            [](std::string_view x) { return !isBlank(x); });
            noteNotKept(store.MemFile, sj("1000人を超える ") + std::to_string(more) + sj(" 人（") +
                                           std::to_string(l + 1) + sj("行目以降）は読み込まれていません"));
            break;
        }
        const auto i = static_cast<size_t>(store.MemCount++);
        store.MemTable[i] = std::string(line);
        store.MemKeys[i] = std::to_string(i + 1);
    }
    return loadResult(store.MemFile, file);
}

namespace {

// Whether member k (0-based) was read under another number: its key is the number it had in the
// file. A member added since the load has no key yet and stands for no item, not even for the
// empty item of "1,,3".
bool memberMoved(const Store& store, int k) {
    const std::string& key = store.MemKeys[static_cast<size_t>(k)];
    return !key.empty() && key != std::to_string(k + 1);
}

}  // namespace

bool renumberMemberLists(std::array<TobData, kGroupSlots>& groups, int count, const Store& members) {
    // Key -> the first member whose number changed and who carries that key.
    std::unordered_map<std::string_view, int> moved;
    for (int k = 0; k < members.MemCount; ++k)
        if (memberMoved(members, k)) moved.emplace(members.MemKeys[static_cast<size_t>(k)], k);
    bool changed = false;
    for (int g = 0; g < count; ++g) {
        TobData& group = groups[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots; ++r) {
            std::string& list = group.HanMembers[static_cast<size_t>(r)];
            // Digits and commas only are split and joined into the same text; with no member
            // moved nothing in them changes.
            if (moved.empty() && isPlainCommaList(list)) continue;
            auto items = splitCommaText(list);
            for (auto& item : items) {
                if (const auto it = moved.find(item); it != moved.end()) item = std::to_string(it->second + 1);
            }
            std::string joined = joinCommaText(items);
            if (joined != list) {
                list = std::move(joined);
                changed = true;
            }
        }
    }
    return changed;
}

namespace {

// The groups as a member save writes them: a copy with the lists renumbered, or none when that
// would change nothing (no member moved and every list plain, which renumbering leaves as it
// is); then the store's own groups are written.
std::unique_ptr<std::array<TobData, kGroupSlots>> renumberedGroups(const Store& store) {
    bool same = true;
    for (int k = 0; k < store.MemCount && same; ++k) same = !memberMoved(store, k);
    for (int g = 0; g < store.TobCount && same; ++g) {
        const TobData& group = store.TobTable[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots && same; ++r)
            same = isPlainCommaList(group.HanMembers[static_cast<size_t>(r)]);
    }
    if (same) return nullptr;
    auto groups = std::make_unique<std::array<TobData, kGroupSlots>>(store.TobTable);
    renumberMemberLists(*groups, store.TobCount, store);
    return groups;
}

// Whether the file, as last read or written, holds exactly these bytes.
bool holdsBytes(const StoreFile& state, std::string_view bytes) {
    return state.stamp.exists && state.stamp.size == bytes.size() && state.stamp.hash == contentHash(bytes);
}

}  // namespace

bool MemCheck(Store& store) {
    const bool changed = renumberMemberLists(store.TobTable, store.TobCount, store);
    renumberSubstitutes(store.Subs, store);
    for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    return changed;
}

std::string memberBytes(const Store& store) {
    std::string out;
    for (int i = 0; i < store.MemCount; ++i) out += store.MemTable[static_cast<size_t>(i)] + "\r\n";
    return out;
}

StoreResult MemSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    auto renumbered = renumberedGroups(store);
    const std::array<TobData, kGroupSlots>& groups = renumbered ? *renumbered : store.TobTable;
    if (auto errors = TobCheck(groups, store.TobCount, store)) return StoreResult::invalid(std::move(*errors));

    // Both files are written, so both must be safe to replace.
    const auto memFile = memberFile(dataDir), tobFile = groupFile(dataDir);
    if (auto refused = checkBeforeSave(store.MemFile, memFile, consent); !refused.ok()) return refused;
    if (auto refused = checkBeforeSave(store.TobFile, tobFile, consent); !refused.ok()) return refused;

    // The substitutes name members by number too: when the renumbering changes any, their file
    // joins the commit. A program that has not loaded them reads the file here, so that it is
    // never left naming the old numbers.
    const auto subFile = substituteFile(dataDir);
    std::optional<SubTable> subs;
    StoreFile subState = store.SubFile;
    if (store.Subs.loaded) {
        if (substitutesToWrite(store.Subs)) subs = store.Subs;
    } else if (std::error_code ec; std::filesystem::exists(subFile, ec)) {
        StoreResult failure;
        const auto bytes = readStoreFile(subFile, subState, msg::substituteLoad(), failure);
        if (!bytes) return failure;
        subs.emplace();
        readSubstituteBytes(*bytes, *subs, subState);
    }
    // The groups' marker is cleared by this save, so substitutes edited since their last save
    // (held in memory only) are written with it even when no number changes.
    if (subs && !renumberSubstitutes(*subs, store) && !(store.Subs.loaded && !holdsBytes(subState, substituteBytes(*subs))))
        subs.reset();
    if (subs)
        if (auto refused = checkBeforeSave(subState, subFile, consent); !refused.ok()) return refused;

    // One commit: after a crash at any instant every load sees all old files or all new ones.
    const std::string members = memberBytes(store), groupText = groupBytes(groups, store.TobCount);
    const std::string subText = subs ? substituteBytes(*subs) : std::string();
    std::vector<CommitFile> files = {{memFile, members}, {tobFile, groupText}};
    if (subs) files.push_back({subFile, subText});
    const CommitOutcome outcome = commitFiles(dataDir, files);
    const std::string saveMessages[] = {msg::memberSave(), msg::groupSave(), msg::substituteSave()};
    if (outcome.kind == CommitOutcome::Kind::NotWritten) return commitFailure(outcome, files, saveMessages, dataDir);
    if (renumbered) store.TobTable = std::move(*renumbered);
    for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    store.MemFile = StoreFile{outcome.stamps[0], {}};
    store.TobFile = StoreFile{outcome.stamps[1], {}};
    if (subs && store.Subs.loaded) {
        store.Subs = std::move(*subs);
        store.Subs.present = true;
        store.SubFile = StoreFile{outcome.stamps[2], {}};
    }
    // The save is recorded and every load completes it, so memory already holds what the files
    // will hold; only the renames wait.
    if (outcome.kind == CommitOutcome::Kind::Pending) return commitFailure(outcome, files, saveMessages, dataDir);
    return StoreResult::success();
}

StoreResult MemSaveBesidePartialGroupsConsented(Store& store, const std::filesystem::path& dataDir,
                                               SaveConsent consent) {
    // Writing "toban.txt" would drop the groups that were not read, so "member.txt" is written
    // alone, and only when every team list still means the same members.
    for (int i = 0; i < store.MemCount; ++i)
        if (memberMoved(store, i)) return StoreResult::failed(msg::membersRenumberedBesidePartialGroups());
    StoreResult r = saveStoreFile(store.MemFile, memberFile(dataDir), memberBytes(store), msg::memberSave(), consent);
    if (r.ok())
        for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    return r;
}

}  // namespace rotamint
