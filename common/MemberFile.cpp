/*
 * Loads and saves the member names and keeps the teams' lists, which refer to members by number,
 * in step with them. MemKeys holds the number under which the lists know a member, while the
 * position in MemTable is the current number; where the two differ, the member has moved.
 * renumberMemberLists translates the lists from keys to positions, and afterwards the keys must be
 * reset to match. MemCheck does this in the store itself, whereas MemSave works on a copy and
 * takes it over only after both files are written.
 */
#include "MemberFile.h"

#include <memory>
#include <unordered_map>

#include "GroupFile.h"
#include "Messages.h"
#include "SjisText.h"
#include "TextFile.h"
#include "Validation.h"

namespace rotamint {

// Numbers count the kept lines, not the file's lines: with a blank second line, the name on the
// third becomes member 2. Names past kMaxMembers are dropped without failing the load.
StoreResult MemLoad(Store& store, const std::filesystem::path& dataDir) {
    for (int i = 0; i < kMaxMembers; ++i) {
        store.MemTable[static_cast<size_t>(i)].clear();
        store.MemKeys[static_cast<size_t>(i)].clear();
    }
    store.MemCount = 0;
    std::string error;
    const auto bytes = readWholeFile(memberFile(dataDir), error);
    if (!bytes) return StoreResult::failed(msg::memberLoad());
    for (std::string_view line : splitLines(*bytes)) {
        if (store.MemCount == kMaxMembers) break;
        if (isBlank(line)) continue;
        const auto i = static_cast<size_t>(store.MemCount++);
        store.MemTable[i] = std::string(line);
        store.MemKeys[i] = std::to_string(i + 1);
    }
    return StoreResult::success();
}

// Collects all moves first and then looks each item up once. If the keys are 2 and 1 after a swap,
// the map sends 2 to 1 and 1 to 2, so the list 1,2 becomes 2,1; replacing number after number in
// the text would merge them. Items that match no moved key stay as they are.
bool renumberMemberLists(std::array<TobData, kGroupSlots>& groups, int count, const Store& members) {
    // Key -> the first member whose number changed and who carries that key.
    std::unordered_map<std::string_view, int> moved;
    for (int k = 0; k < members.MemCount; ++k) {
        const std::string& key = members.MemKeys[static_cast<size_t>(k)];
        if (key == std::to_string(k + 1)) continue;
        // emplace keeps an existing entry, which is what makes the first carrier of a duplicate
        // key win. The map's keys are views into MemKeys, so those strings must not change while
        // it is in use.
        moved.emplace(key, k);
    }
    bool changed = false;
    for (int g = 0; g < count; ++g) {
        TobData& group = groups[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots; ++r) {
            std::string& list = group.HanMembers[static_cast<size_t>(r)];
            auto items = splitCommaText(list);
            for (auto& item : items) {
                if (const auto it = moved.find(item); it != moved.end()) item = std::to_string(it->second + 1);
            }
            std::string joined = joinCommaText(items);
            // The comparison is on the text, so a list that splitting and joining writes
            // differently also counts as changed.
            if (joined != list) {
                list = std::move(joined);
                changed = true;
            }
        }
    }
    return changed;
}

bool MemCheck(Store& store) {
    const bool changed = renumberMemberLists(store.TobTable, store.TobCount, store);
    // The keys may be reset only after the lists are translated, as they are the only record of
    // the old numbers. A second call then finds no moves.
    for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    return changed;
}

std::optional<std::string> MemSaveCheck(const Store& store) {
    auto groups = std::make_unique<std::array<TobData, kGroupSlots>>(store.TobTable);
    renumberMemberLists(*groups, store.TobCount, store);
    return TobCheck(*groups, store.TobCount, store);
}

std::string memberBytes(const Store& store) {
    std::string out;
    for (int i = 0; i < store.MemCount; ++i) out += store.MemTable[static_cast<size_t>(i)] + "\r\n";
    return out;
}

StoreResult MemSave(Store& store, const std::filesystem::path& dataDir) {
    auto groups = std::make_unique<std::array<TobData, kGroupSlots>>(store.TobTable);
    renumberMemberLists(*groups, store.TobCount, store);
    if (auto errors = TobCheck(*groups, store.TobCount, store)) return StoreResult::invalid(std::move(*errors));

    std::string error;
    auto fail = [&] { return StoreResult::failed(msg::saveFailure(msg::memberSave(), error)); };
    AtomicWrite memberWrite, groupWrite;
    // Both temporary files are written before either target is touched, so running out of space
    // shows up while the old pair is still intact. On an early return the destructors remove what
    // was prepared.
    if (!memberWrite.prepare(memberFile(dataDir), memberBytes(store), error)) return fail();
    if (!groupWrite.prepare(groupFile(dataDir), groupBytes(*groups, store.TobCount), error)) return fail();
    // Both files are on disk beside their targets; now swap them in. Should the second rename
    // fail, the first file is put back so that the two never disagree.
    std::string ignored;
    // Has to be read before the first commit, which replaces this content.
    const auto previous = readWholeFile(memberFile(dataDir), ignored);
    if (!memberWrite.commit(error)) return fail();
    if (!groupWrite.commit(error)) {
        // Errors of the restore go to ignored, so that error still describes the failed rename
        // when fail() builds the message.
        if (previous) writeFileAtomically(memberFile(dataDir), *previous, ignored);
        else {
            std::error_code ec;
            std::filesystem::remove(memberFile(dataDir), ec);
        }
        return fail();
    }
    // Memory follows only now, lists and keys together; one without the other would make the next
    // renumbering translate wrongly.
    store.TobTable = std::move(*groups);
    for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    return StoreResult::success();
}

}  // namespace rotamint
