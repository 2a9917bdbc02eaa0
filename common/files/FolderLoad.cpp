#include "files/FolderLoad.h"

#include <sys/stat.h>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/SubstituteFile.h"
#include "text/Codec.h"
#include "text/FolderHandle.h"

namespace rotamint {
namespace {

std::int64_t ns(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

FolderState folderState(const std::filesystem::path& dataDir) {
    FolderState state;
    const FolderHandle dir(dataDir);
    state.folderExists = dir.ok();
    if (!dir.ok()) return state;
    const std::string_view names[] = {kCalendarFileName, kMemberFileName, kGroupFileName, kSubstituteFileName,
                                      kCommitRecordName};
    for (size_t k = 0; k < std::size(names); ++k) {
        // The file a load reads: a link is followed, as the readers follow it.
        struct stat st {};
        if (::stat((dataDir / names[k]).c_str(), &st) != 0 && !dir.stat(names[k], st)) continue;
        state.files[k] = FileIdentity{true,
                                      static_cast<std::uint64_t>(st.st_dev),
                                      static_cast<std::uint64_t>(st.st_ino),
                                      static_cast<std::int64_t>(st.st_size),
                                      ns(st.st_mtim),
                                      ns(st.st_ctim)};
    }
    return state;
}

StoreResult loadFolder(Store& store, const std::filesystem::path& dataDir, LoadMode mode) {
    const FolderState before = mode == LoadMode::ReadOnly ? folderState(dataDir) : FolderState{};
    for (auto load : {&CalLoad, &MemLoad, &TobLoad, &SubLoad}) {
        StoreResult r = load(store, dataDir, mode);
        if (!r.ok()) return r;
    }
    // A save that ran while the files were read may have left this store holding old members
    // with new teams: nothing of it is used.
    if (mode == LoadMode::ReadOnly && folderState(dataDir) != before)
        return {StoreResult::Kind::SaveInProgress, sj("読み込みの途中でファイルが変更されました"), {}, {}};
    return StoreResult::success();
}

}  // namespace rotamint
