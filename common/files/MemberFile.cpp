#include "files/MemberFile.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "text/Codec.h"
#include "files/GroupFile.h"
#include "files/SaveCommit.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "text/TypedText.h"
#include "files/TeamLists.h"
#include "files/StoreIo.h"
#include "files/GroupStoreFiles.h"
#include "files/SubstituteFile.h"
#include "text/TextFile.h"
#include "files/Validation.h"

namespace rotamint {

std::vector<std::string> memberNames(std::string_view bytes, StoreFile& state) {
    std::vector<std::string> names;
    const auto lines = splitLines(bytes);
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string_view line = lines[l];
        if (isBlank(line)) continue;
        if (names.size() == static_cast<size_t>(kMaxMembers)) {
            const auto more = std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(l), lines.end(),
                                            [](std::string_view x) { return !isBlank(x); });
            noteNotKept(state, sj("1000人を超える ") + std::to_string(more) + sj(" 人（") +
                                   std::to_string(l + 1) + sj("行目以降）は読み込まれていません"));
            break;
        }
        names.emplace_back(line);
    }
    return names;
}

void takeMemberList(Store& store, std::vector<std::string> names) {
    for (int i = 0; i < kMaxMembers; ++i) {
        store.MemTable[static_cast<size_t>(i)].clear();
        store.MemKeys[static_cast<size_t>(i)].clear();
    }
    store.MemCount = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        store.MemTable[i] = names[i];
        store.MemKeys[i] = std::to_string(i + 1);
    }
    store.MemNumbered = std::move(names);
}

namespace {

// The members in the table, as a list of names.
std::vector<std::string> tableNames(const Store& store) {
    return {store.MemTable.begin(), store.MemTable.begin() + store.MemCount};
}

}  // namespace

StoreResult MemLoad(Store& store, const std::filesystem::path& dataDir, LoadMode mode, StampHash) {
    // The member file is read whole (a few KB) and always hashed.
    takeMemberList(store, {});
    const auto file = memberFile(dataDir);
    StoreResult failure;
    const auto bytes = readStoreFile(file, store.MemFile, msg::memberLoad(), failure, mode);
    if (!bytes) return failure;
    takeMemberList(store, memberNames(*bytes, store.MemFile));
    return loadResult(store.MemFile, file);
}

StoreResult MemReload(Store& store, const std::filesystem::path& dataDir) {
    const auto file = memberFile(dataDir);
    StoreFile state;
    StoreResult failure;
    // A file that cannot be read fails as the load does, and leaves the store as MemLoad leaves it.
    const auto bytes = readStoreFile(file, state, msg::memberLoad(), failure);
    if (!bytes) return MemLoad(store, dataDir);
    std::vector<std::string> names = memberNames(*bytes, state);
    bool carried = false;
    std::unique_ptr<std::array<TobData, kGroupSlots>> groups;
    SubTable subs;
    if (names != store.MemNumbered && (store.TobCount > 0 || !store.Subs.entries.empty())) {
        groups = std::make_unique<std::array<TobData, kGroupSlots>>(store.TobTable);
        subs = store.Subs;
        if (auto why = carryMemberNumbers(*groups, store.TobCount, &subs, store.MemNumbered, names)) {
            StoreResult r = StoreResult::invalid(
                sj("ほかの人がメンバー一覧（member.txt）を変更したため、メンバーを読み直せません") + "\r" + *why + "\r" +
                sj("当番グループを読み直すと、メンバーも合わせて読み直します"));
            r.detail = fileDetail(file, {});
            return r;
        }
        carried = true;
    }
    takeMemberList(store, std::move(names));
    store.MemFile = std::move(state);
    if (carried) {
        store.TobTable = std::move(*groups);
        store.Subs = std::move(subs);
    }
    StoreResult r = loadResult(store.MemFile, file);
    r.groupsCarried = carried;
    return r;
}

bool membersAsNumbered(const Store& store) {
    if (static_cast<size_t>(store.MemCount) != store.MemNumbered.size()) return false;
    for (int i = 0; i < store.MemCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (store.MemTable[k] != store.MemNumbered[k] || store.MemKeys[k] != std::to_string(i + 1)) return false;
    }
    return true;
}

namespace {

// What keeps a number from being carried, and the first place that uses it.
struct CarryProblem {
    std::string text;
    std::string firstPlace;
    int places = 0;
};

class NumberCarrier {
public:
    NumberCarrier(const std::vector<std::string>& from, const std::vector<std::string>& to) : from_(from) {
        for (size_t i = 0; i < to.size(); ++i) {
            const auto [it, fresh] = byKey_.emplace(spaceInsensitiveKey(to[i]), static_cast<int64_t>(i + 1));
            if (!fresh) it->second = kTwice;
        }
    }

    // The number in the new list, or nullopt (the problem is noted with the place).
    std::optional<int64_t> carry(int64_t n, const std::function<std::string()>& place) {
        if (n < 1) return n;
        std::string problem;
        if (n > static_cast<int64_t>(from_.size())) {
            problem = sj("メンバー番号 ") + std::to_string(n) + sj(" に当たるメンバーが、読み込んだメンバー一覧にいません");
        } else {
            const std::string& name = from_[static_cast<size_t>(n - 1)];
            const auto it = byKey_.find(spaceInsensitiveKey(name));
            if (it != byKey_.end() && it->second != kTwice) return it->second;
            problem = it == byKey_.end() ? sj("「") + name + sj("」がいまのメンバー一覧にいません")
                                         : sj("「") + name + sj("」に当たるメンバーがいまのメンバー一覧に複数います");
        }
        auto found = std::find_if(problems_.begin(), problems_.end(), [&](const CarryProblem& p) { return p.text == problem; });
        if (found == problems_.end()) {
            problems_.push_back({problem, place(), 0});
            found = problems_.end() - 1;
        }
        ++found->places;
        return std::nullopt;
    }

    // One line per member that cannot be carried, with where it is used; nullopt when none.
    std::optional<std::string> refusal() const {
        if (problems_.empty()) return std::nullopt;
        std::string out;
        for (const CarryProblem& p : problems_) {
            if (!out.empty()) out += "\r";
            out += p.text + sj("（") + p.firstPlace;
            if (p.places > 1) out += sj(" ほか ") + std::to_string(p.places - 1) + sj(" か所");
            out += sj("）");
        }
        return out;
    }

private:
    static constexpr int64_t kTwice = -1;
    const std::vector<std::string>& from_;
    std::unordered_map<std::string, int64_t> byKey_;
    std::vector<CarryProblem> problems_;
};

}  // namespace

std::optional<std::string> carryMemberNumbers(std::array<TobData, kGroupSlots>& groups, int count, SubTable* subs,
                                              const std::vector<std::string>& from,
                                              const std::vector<std::string>& to) {
    NumberCarrier carrier(from, to);
    for (int g = 0; g < count; ++g) {
        TobData& group = groups[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots; ++r) {
            std::string& list = group.HanMembers[static_cast<size_t>(r)];
            auto items = splitCommaText(list);
            bool changed = false;
            for (auto& item : items) {
                const auto n = wholeNumber(item);
                if (!n) continue;
                const auto carried = carrier.carry(*n, [&] {
                    return sj("当番グループ「") + group.Title + sj("」の班「") + group.HanNames[static_cast<size_t>(r)] +
                           sj("」");
                });
                if (carried && *carried != *n) {
                    item = std::to_string(*carried);
                    changed = true;
                }
            }
            if (changed) list = joinCommaText(items);
        }
    }
    if (subs != nullptr) {
        for (Substitute& e : subs->entries)
            for (int32_t* n : {&e.absent, &e.cover}) {
                const auto carried = carrier.carry(*n, [&] {
                    return sj("代理の登録（当番グループ「") + e.group + sj("」、") + e.from.text() + sj("）");
                });
                if (carried) *n = static_cast<int32_t>(*carried);
            }
    }
    return carrier.refusal();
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

// The substitutes name members by number like the teams' lists, and are renumbered the same way
// by a member save; returns whether any entry changed.
bool renumberSubstitutes(SubTable& table, const Store& members) {
    // Key -> the first member whose number changed and who carries that key (as the teams' lists
    // are renumbered: an entry whose number matches no moved key keeps it).
    std::unordered_map<int64_t, int> moved;
    for (int k = 0; k < members.MemCount; ++k) {
        const std::string& key = members.MemKeys[static_cast<size_t>(k)];
        if (key.empty() || key == std::to_string(k + 1)) continue;
        if (const auto n = wholeNumber(key)) moved.emplace(*n, k + 1);
    }
    if (moved.empty()) return false;
    bool changed = false;
    for (Substitute& s : table.entries)
        for (int32_t* n : {&s.absent, &s.cover})
            if (const auto it = moved.find(*n); it != moved.end() && it->second != *n) {
                *n = it->second;
                changed = true;
            }
    return changed;
}

}  // namespace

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
    return state.stamp.exists && state.stamp.hashed && state.stamp.size == bytes.size() &&
           state.stamp.hash == contentHash(bytes);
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

namespace {

StoreResult memSave(Store& store, const std::filesystem::path& dataDir, SaveConsent consent, bool withSubstitutes) {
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
    // Someone else saved the members since (the user agreed to replace them): the folder's
    // "daiko.txt" may be numbered against that list, so it is written against this one too.
    const bool othersMembers = changedSince(store.MemFile.stamp, memFile);
    const bool subFileThere = [&] {
        std::error_code ec;
        return std::filesystem::exists(subFile, ec);
    }();
    std::optional<SubTable> subs;
    StoreFile subState = store.SubFile;
    bool subsRenumbered = false;
    if (store.Subs.loaded) {
        if (substitutesToWrite(store.Subs) || (othersMembers && subFileThere)) subs = store.Subs;
        if (subs) subsRenumbered = renumberSubstitutes(*subs, store);
    } else if (subFileThere) {
        StoreResult failure;
        const auto bytes = readStoreFile(subFile, subState, msg::substituteLoad(), failure);
        if (!bytes) return failure;
        subs.emplace();
        readSubstituteBytes(*bytes, *subs, subState);
        if (othersMembers) {
            // The file names the members of the list now in "member.txt", not of this store's.
            StoreFile memState;
            const auto memBytes = readStoreFile(memFile, memState, msg::memberLoad(), failure);
            if (!memBytes) return failure;
            if (auto refusal = carryMemberNumbers(store.TobTable, 0, &*subs, memberNames(*memBytes, memState), tableNames(store)))
                return StoreResult::failed(sj("代理データがほかの人の保存したメンバー一覧で番号付けされているため、メンバーを保存できません") +
                                           "\r" + *refusal);
            subsRenumbered = true;
        } else {
            subsRenumbered = renumberSubstitutes(*subs, store);
        }
    }
    // The groups' marker is cleared by this save, so substitutes edited since their last save
    // (held in memory only) are written with it even when no number changes.
    if (subs && !subsRenumbered && !othersMembers && !(store.Subs.loaded && withSubstitutes) &&
        !(store.Subs.loaded && !holdsBytes(subState, substituteBytes(*subs))))
        subs.reset();
    if (subs)
        if (auto refused = checkBeforeSave(subState, subFile, consent); !refused.ok()) return refused;

    // One commit: after a crash at any instant every load sees all old files or all new ones.
    const std::string members = memberBytes(store);
    const TextPieces groupText = [&groups, &store](const PieceSink& put) { groupPieces(groups, store.TobCount, put); };
    const TextPieces subText = [&subs](const PieceSink& put) { substitutePieces(*subs, put); };
    std::vector<CommitFile> files = {{memFile, members}, {tobFile, {}, groupText}};
    if (subs) files.push_back({subFile, {}, subText});
    const CommitOutcome outcome = commitFiles(dataDir, files);
    const std::string saveMessages[] = {msg::memberSave(), msg::groupSave(), msg::substituteSave()};
    if (outcome.kind == CommitOutcome::Kind::NotWritten) return commitFailure(outcome, files, saveMessages, dataDir);
    if (renumbered) store.TobTable = std::move(*renumbered);
    for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
    store.MemNumbered = tableNames(store);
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

}  // namespace

StoreResult MemSaveConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    return memSave(store, dataDir, consent, false);
}

StoreResult MemSaveWithSubstitutesConsented(Store& store, const std::filesystem::path& dataDir, SaveConsent consent) {
    return memSave(store, dataDir, consent, true);
}

StoreResult MemSaveBesidePartialGroupsConsented(Store& store, const std::filesystem::path& dataDir,
                                               SaveConsent consent) {
    // Writing "toban.txt" would drop the groups that were not read, so "member.txt" is written
    // alone, and only when every team list still means the same members.
    for (int i = 0; i < store.MemCount; ++i)
        if (memberMoved(store, i)) return StoreResult::failed(msg::membersRenumberedBesidePartialGroups());
    // The folder's "toban.txt" is numbered against the list someone else saved since: replacing
    // that list would make its teams name other people, whatever the user agrees to.
    if (changedSince(store.MemFile.stamp, memberFile(dataDir)))
        return StoreResult::failed(sj("ほかの人がメンバー一覧を変更していて、当番データが正しく読み取れなかったため、メンバーを保存できません"));
    StoreResult r = saveStoreFile(store.MemFile, memberFile(dataDir), memberBytes(store), msg::memberSave(), consent);
    if (r.ok()) {
        for (int i = 0; i < store.MemCount; ++i) store.MemKeys[static_cast<size_t>(i)] = std::to_string(i + 1);
        store.MemNumbered = tableNames(store);
    }
    return r;
}

}  // namespace rotamint
