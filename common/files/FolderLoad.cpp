#include "files/FolderLoad.h"

#include <sys/stat.h>

#include <utility>

#include "files/CalendarFile.h"
#include "files/GroupFile.h"
#include "files/MemberFile.h"
#include "files/SaveCommit.h"
#include "files/SubstituteFile.h"
#include "text/Codec.h"
#include "text/FolderHandle.h"
#include "text/TextFile.h"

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

StoreResult loadFolder(Store& store, const std::filesystem::path& dataDir, LoadMode mode, LoadStep* reached,
                       LoadResults* each, StampHash hash) {
    // The files are read through one buffer, given back when the folder is read.
    struct Release {
        ~Release() { releasePieceBuffer(); }
    } release;
    const FolderState before = mode == LoadMode::ReadOnly ? folderState(dataDir) : FolderState{};
    const std::pair<LoadStep, StoreResult (*)(Store&, const std::filesystem::path&, LoadMode, StampHash)> steps[] = {
        {LoadStep::Calendar, &CalLoad}, {LoadStep::Members, &MemLoad}, {LoadStep::Groups, &TobLoad},
        {LoadStep::Substitutes, &SubLoad}};
    for (const auto& [step, load] : steps) {
        if (reached) *reached = step;
        StoreResult r = load(store, dataDir, mode, hash);
        if (each) (*each)[static_cast<size_t>(step)] = r;
        if (!r.ok()) return r;
    }
    if (reached) *reached = LoadStep::Done;
    // A save that ran while the files were read may have left this store holding old members
    // with new teams: nothing of it is used.
    if (mode == LoadMode::ReadOnly && folderState(dataDir) != before)
        return {StoreResult::Kind::SaveInProgress, sj("読み込みの途中でファイルが変更されました"), {}, {}};
    return StoreResult::success();
}

std::string loadFailureText(const StoreResult& result) {
    if (result.kind != StoreResult::Kind::SaveInProgress) return result.message;
    // A record left by a crash stays until a program that may write completes the save.
    return result.message + "\r" + sj("保存が終わってから、もう一度お試しください。") + "\r" +
           sj("（中断された保存は、Rotamint 本体を起動すると完了します）");
}

}  // namespace rotamint
