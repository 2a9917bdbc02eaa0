#include "files/FolderAsWritten.h"

#include <string_view>

#include "files/CalendarFile.h"
#include "files/FolderLoad.h"
#include "files/GroupFile.h"
#include "files/GroupStoreFiles.h"
#include "files/MemberFile.h"
#include "files/SubstituteFile.h"
#include "files/Validation.h"
#include "text/SjisText.h"
#include "text/TextFile.h"

namespace rotamint {
namespace {

// A file the saves may leave alone only if the load read all of it, hashed, and nothing about
// the folder's entry has moved since: a save would otherwise refuse, repair or decide by bytes.
bool stampStands(const StoreFile& state, const std::filesystem::path& file, const FileIdentity& now) {
    const FileStamp& s = state.stamp;
    return !state.lostAtLoad() && !state.recordBroken && s.taken && s.exists && s.hashed && s.path == file &&
           now.exists && now.size >= 0 && static_cast<std::uintmax_t>(now.size) == s.size && now.mtimeNs == s.mtimeNs;
}

// Whether the text a writer makes is, byte for byte, the file as the load read it.
bool writesAsRead(const FileStamp& stamp, const TextPieces& text) {
    ContentHasher hash;
    std::uintmax_t size = 0;
    text([&](std::string_view piece) {
        size += piece.size();
        hash.add(piece);
    });
    return size == stamp.size && hash.value() == stamp.hash;
}

}  // namespace

bool folderAsWritten(const Store& store, const std::filesystem::path& dataDir) {
    // With every key its member's number the member save renumbers no substitute, and a list
    // only where renumbering rewrites its text (below).
    if (!store.Subs.loaded || !membersAsNumbered(store)) return false;
    const bool withSubstitutes = substitutesToWrite(store.Subs);

    const FolderState now = folderState(dataDir);
    // A save first completes a commit record it finds, which may replace any file.
    if (!now.folderExists || now.files[4].exists) return false;
    if (!stampStands(store.CalFile, calendarFile(dataDir), now.files[0]) ||
        !stampStands(store.MemFile, memberFile(dataDir), now.files[1]) ||
        !stampStands(store.TobFile, groupFile(dataDir), now.files[2]) ||
        (withSubstitutes && !stampStands(store.SubFile, substituteFile(dataDir), now.files[3])))
        return false;

    // The groups as the member save writes them. With no member moved its renumbering only
    // splits and joins again a list of anything but digits and commas; a list that comes out
    // otherwise is written otherwise, and the saves write it (told before any text is made).
    for (int g = 0; g < store.TobCount; ++g) {
        const TobData& group = store.TobTable[static_cast<size_t>(g)];
        for (int r = 0; r < group.RowCount && r < kRowSlots; ++r) {
            const std::string& list = group.HanMembers[static_cast<size_t>(r)];
            if (!isPlainCommaList(list) && joinCommaText(splitCommaText(list)) != list) return false;
        }
    }

    // The small files first: a folder that differs is told before the groups' text is made.
    if (!writesAsRead(store.MemFile.stamp, [&store](const PieceSink& put) { put(memberBytes(store)); })) return false;
    if (!writesAsRead(store.CalFile.stamp, [&store](const PieceSink& put) { calendarPieces(store, put); })) return false;
    if (withSubstitutes &&
        !writesAsRead(store.SubFile.stamp, [&store](const PieceSink& put) { substitutePieces(store.Subs, put); }))
        return false;

    // A folder that fails validation goes the save's way, which reports it and writes nothing.
    if (TobCheck(store)) return false;
    return writesAsRead(store.TobFile.stamp,
                        [&store](const PieceSink& put) { groupPieces(store.TobTable, store.TobCount, put); });
}

}  // namespace rotamint
