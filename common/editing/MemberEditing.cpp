#include "editing/MemberEditing.h"

#include <algorithm>
#include <optional>

#include "rotation/TeamMembers.h"
#include "substitutes/Substitutes.h"
#include "text/Codec.h"
#include "text/SjisText.h"
#include "text/TypedText.h"

namespace rotamint {
namespace {

size_t at(int i) { return static_cast<size_t>(i); }

bool isSelected(const Store& store, int selected) { return selected >= 0 && selected < store.MemCount; }

EditResult refused(EditRefusal why) { return EditResult::refused(why); }

EditResult refusedWithBox(EditRefusal why, EditBox box, std::string message) {
    return EditResult::refused(why, box, std::move(message));
}

EditResult changedTo(int selected) {
    EditResult c = EditResult::done();
    c.selected = selected;
    return c;
}

// Whether a member other than `except` has the same compare key.
bool hasDuplicate(const Store& store, std::string_view sjis, int except) {
    const std::string key = spaceInsensitiveKey(sjis);
    for (int i = 0; i < store.MemCount; ++i)
        if (i != except && spaceInsensitiveKey(store.MemTable[at(i)]) == key) return true;
    return false;
}

// The checks shared by append, insert and rename, in the order a user meets them: nothing
// typed, the count limit (not for rename), a name that cannot be stored, a duplicate.
// On success `name` holds the bytes to store.
std::optional<EditResult> checkNewName(const Store& store, std::string_view typedUtf8, bool counts, int except,
                                         std::string& name) {
    // Blanks are the same bytes in UTF-8 and Shift_JIS, so the test can run on the typed text.
    if (trimBlank(typedUtf8).empty()) return refused(EditRefusal::EmptyName);
    if (counts && store.MemCount >= kEditorMaxMembers) return refused(EditRefusal::Full);
    TypedText typed = typedMemberName(typedUtf8);
    if (!typed.accepted()) return refusedWithBox(EditRefusal::BadName, EditBox::Warning, std::move(typed.refusal));
    if (hasDuplicate(store, typed.bytes, except))
        return refusedWithBox(EditRefusal::Duplicate, EditBox::Information, "同名のメンバーが既に存在します。");
    name = std::move(typed.bytes);
    return std::nullopt;
}

// Moves the member (name and key together) from `from` to `to`, shifting the ones between.
void relocate(Store& store, int from, int to) {
    const auto f = store.MemTable.begin() + from, t = store.MemTable.begin() + to;
    const auto kf = store.MemKeys.begin() + from, kt = store.MemKeys.begin() + to;
    if (from < to) {
        std::rotate(f, f + 1, t + 1);
        std::rotate(kf, kf + 1, kt + 1);
    } else {
        std::rotate(t, f, f + 1);
        std::rotate(kt, kf, kf + 1);
    }
}

}  // namespace

TypedText typedMemberName(std::string_view utf8) { return typedText(utf8, kMaxMemberNameBytes, "名前"); }

int memberUsageCount(const Store& store, int position) {
    if (!isSelected(store, position)) return 0;
    const std::string& key = store.MemKeys[at(position)];
    // An empty key would match every empty item ("1,,3"): a member added since the last save
    // is in no team.
    if (key.empty()) return 0;
    int count = 0;
    for (int g = 0; g < store.TobCount && g < kMaxGroups; ++g) {
        const TobData& group = store.TobTable[at(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots; ++r)
            forEachCommaItem(group.HanMembers[at(r)], [&](std::string_view item) { count += item == key; });
    }
    return count;
}

EditResult appendMember(Store& store, std::string_view typedUtf8) {
    std::string name;
    if (auto refusal = checkNewName(store, typedUtf8, true, -1, name)) return *refusal;
    const int p = store.MemCount++;
    store.MemTable[at(p)] = std::move(name);
    store.MemKeys[at(p)].clear();
    return changedTo(p);
}

EditResult insertMember(Store& store, int selected, std::string_view typedUtf8) {
    if (!isSelected(store, selected)) return appendMember(store, typedUtf8);
    std::string name;
    if (auto refusal = checkNewName(store, typedUtf8, true, -1, name)) return *refusal;
    const int last = store.MemCount++;
    store.MemTable[at(last)] = std::move(name);
    store.MemKeys[at(last)].clear();
    relocate(store, last, selected);
    return changedTo(selected);
}

EditResult renameMember(Store& store, int selected, std::string_view typedUtf8) {
    if (!isSelected(store, selected)) return refused(EditRefusal::NoSelection);
    std::string name;
    if (auto refusal = checkNewName(store, typedUtf8, false, selected, name)) return *refusal;
    store.MemTable[at(selected)] = std::move(name);
    return changedTo(selected);
}

EditResult removeMember(Store& store, int selected) {
    if (!isSelected(store, selected)) return refused(EditRefusal::NoSelection);
    if (const int uses = memberUsageCount(store, selected); uses > 0)
        return refusedWithBox(EditRefusal::InUse, EditBox::Warning,
                              "班のメンバーとして" + std::to_string(uses) + "箇所で指定されているため除外できません。");
    // The substitutes name members by number as the teams do: removing one they name would hand
    // its entries to whoever takes its number.
    if (const auto key = wholeNumber(store.MemKeys[at(selected)]))
        if (const int uses = substituteUsageCount(store.Subs, *key); uses > 0)
            return refusedWithBox(EditRefusal::InUse, EditBox::Warning,
                                  "代理・交代で" + std::to_string(uses) + "箇所で指定されているため除外できません。");
    const int last = store.MemCount - 1;
    relocate(store, selected, last);
    store.MemTable[at(last)].clear();
    store.MemKeys[at(last)].clear();
    store.MemCount = last;
    return changedTo(std::min(selected, last - 1));
}

EditResult moveMember(Store& store, int selected, MemberMove move) {
    if (!isSelected(store, selected)) return refused(EditRefusal::NoSelection);
    const int last = store.MemCount - 1;
    int to = selected;
    switch (move) {
        case MemberMove::Up: to = selected - 1; break;
        case MemberMove::Down: to = selected + 1; break;
        case MemberMove::Top: to = 0; break;
        case MemberMove::Bottom: to = last; break;
    }
    if (to < 0 || to > last || to == selected) return refused(EditRefusal::AtEnd);
    relocate(store, selected, to);
    return changedTo(to);
}

std::vector<int> membersNamedBy(const Store& store, std::string_view name) {
    for (int i = 0; i < store.MemCount; ++i)
        if (store.MemTable[static_cast<size_t>(i)] == name) return {i};
    const std::string key = spaceInsensitiveKey(name);
    if (key.empty()) return {};
    std::vector<int> part;
    for (int i = 0; i < store.MemCount; ++i) {
        const std::string k = spaceInsensitiveKey(store.MemTable[static_cast<size_t>(i)]);
        if (k == key) return {i};
        if (sjFind(k, key) != std::string_view::npos) part.push_back(i);
    }
    return part;
}

}  // namespace rotamint
