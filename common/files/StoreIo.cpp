#include "files/StoreIo.h"

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/SaveCommit.h"
#include "text/Codec.h"
#include "text/Messages.h"
#include "text/SjisText.h"
#include "text/TextFile.h"

namespace rotamint {
namespace {

constexpr size_t kMaxNotes = 20;

std::string pathText(const std::filesystem::path& p) {
    // Paths are UTF-8 here; one that Shift_JIS cannot hold is shown as it is.
    return toCp932(p.string()).value_or(p.string());
}


}  // namespace

namespace {

// The steps of a load before its file is read: the commit record as the mode says. false with
// failure set when the load cannot go on.
bool beforeRead(const std::filesystem::path& file, StoreFile& state, const std::string& loadMessage,
                StoreResult& failure, LoadMode mode) {
    state.notKept.clear();
    state.recordBroken = false;
    state.stamp = FileStamp{};
    const FolderHandle dir(file.parent_path());
    if (dir.ok() && mode == LoadMode::ReadOnly && hasCommitRecord(dir)) {
        failure = StoreResult{StoreResult::Kind::SaveInProgress, sj("保存の途中です（save.commit があります）"),
                              fileDetail(commitRecordFile(file.parent_path()), {}), {}};
        return false;
    }
    if (dir.ok() && mode == LoadMode::Repair) {
        // A save that a crash interrupted is completed before any file of the folder is read.
        const RecordCheck record = completeInterruptedSave(dir);
        if (record.kind == RecordCheck::Kind::Failed) {
            failure = StoreResult::failed(loadMessage, fileDetail(commitRecordFile(file.parent_path()), record.error));
            return false;
        }
        if (record.kind == RecordCheck::Kind::Broken) {
            noteNotKept(state, record.error);
            state.recordBroken = true;
        }
        // The temporaries a broken record names may be all that is left of someone's save.
        else sweepStaleTemporaries(dir, kOwnFileNames);
    }
    return true;
}

// The format ends a file at 0x1A; as the last byte it is harmless, before other bytes those
// bytes are not read, and a save would drop them.
std::string bytesAfterMarkNote(size_t line, std::uintmax_t after) {
    return std::to_string(line) + sj("行目に終わりの印（1A）があり、そのあとの ") + std::to_string(after) +
           sj(" バイトは読み込まれていません");
}

}  // namespace

std::optional<std::string> readStoreFile(const std::filesystem::path& file, StoreFile& state,
                                         const std::string& loadMessage, StoreResult& failure, LoadMode mode) {
    if (!beforeRead(file, state, loadMessage, failure, mode)) return std::nullopt;
    std::string error;
    auto bytes = readWholeFile(file, error, &state.stamp);
    if (!bytes) {
        failure = StoreResult::failed(loadMessage, fileDetail(file, error));
        return std::nullopt;
    }
    for (auto& note : formatNotes(*bytes)) noteNotKept(state, std::move(note));
    if (const size_t eof = bytes->find('\x1A'); eof != std::string::npos && eof + 1 < bytes->size()) {
        const auto line = std::count(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(eof), '\r') + 1;
        noteNotKept(state, bytesAfterMarkNote(static_cast<size_t>(line), bytes->size() - eof - 1));
    }
    return bytes;
}

bool openStoreFile(const std::filesystem::path& file, StoreFile& state, const std::string& loadMessage,
                   StoreResult& failure, LoadMode mode, PieceLines& lines, StampHash hash) {
    if (!beforeRead(file, state, loadMessage, failure, mode)) return false;
    std::string error;
    if (!lines.open(file, error, &state.stamp, hash == StampHash::Taken)) {
        failure = StoreResult::failed(loadMessage, fileDetail(file, error));
        return false;
    }
    return true;
}

bool finishStoreFile(PieceLines& lines, StoreFile& state, const std::string& loadMessage,
                     const std::filesystem::path& file, StoreResult& failure) {
    std::string error;
    if (!lines.finish(error)) {
        state.stamp.size = 0;
        state.stamp.mtimeNs = 0;
        state.stamp.hash = 0;
        failure = StoreResult::failed(loadMessage, fileDetail(file, error));
        return false;
    }
    // The notes readStoreFile makes before the reader's own (the broken record's first): the
    // list is made again in that order, cut where noteNotKept cuts it.
    std::vector<std::string> early = lines.formatNotes();
    if (lines.markAt() != std::uintmax_t(-1) && lines.markAt() + 1 < lines.size())
        early.push_back(bytesAfterMarkNote(lines.markLine(), lines.size() - lines.markAt() - 1));
    if (early.empty()) return true;
    std::vector<std::string> noted = std::move(state.notKept);
    state.notKept.clear();
    const size_t record = state.recordBroken ? 1 : 0;
    // A list of kMaxNotes and the summary: more were found than it holds.
    const bool cut = noted.size() > kMaxNotes;
    if (cut) noted.pop_back();
    for (size_t k = 0; k < record && k < noted.size(); ++k) noteNotKept(state, std::move(noted[k]));
    for (auto& note : early) noteNotKept(state, std::move(note));
    for (size_t k = record; k < noted.size(); ++k) noteNotKept(state, std::move(noted[k]));
    if (cut) noteNotKept(state, {});
    return true;
}

// Where a data file that is a link to a file outside its folder points; nullopt for a regular
// file, a missing one, or a link that stays inside the folder.
std::optional<std::filesystem::path> linkedOutside(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec)) return std::nullopt;
    const auto target = writeTarget(file);
    const auto folder = std::filesystem::weakly_canonical(file.parent_path(), ec);
    const auto targetFolder = std::filesystem::weakly_canonical(target.parent_path(), ec);
    if (!ec && folder == targetFolder) return std::nullopt;
    return std::filesystem::weakly_canonical(target, ec);
}

std::string fileDetail(const std::filesystem::path& file, const std::string& reason) {
    std::string d = sj("ファイル: ") + pathText(file);
    if (!reason.empty()) d += "\r" + sj("理由: ") + reason;
    return d;
}

std::string lineDetail(size_t lineNumber, std::string_view line) {
    std::string shown;
    // The cast keeps Shift_JIS bytes from 0x80 up from counting as negative, and so as control
    // bytes, where char is signed. A raw CR would break the detail's line structure.
    for (const char c : sjHead(line, 60)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (line.size() > 60) shown += "...";
    std::string hex;
    for (const char c : sjHead(line, 24)) {
        // Two hex digits and the terminating zero fit; without the cast below, a negative char
        // would print as FFFFFF.. and be cut off.
        char b[4];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c));
        if (!hex.empty()) hex += ' ';
        hex += b;
    }
    if (line.size() > 24) hex += " ...";
    return std::to_string(lineNumber) + sj("行目: 「") + shown + sj("」 (") + (hex.empty() ? sj("空行") : hex) + ")";
}

void noteNotKept(StoreFile& state, std::string note) {
    // The 20th finding brings the size to 20, the 21st adds the summary line instead, and at size
    // 21 neither branch runs.
    if (state.notKept.size() < kMaxNotes) state.notKept.push_back(std::move(note));
    else if (state.notKept.size() == kMaxNotes) state.notKept.push_back(sj("ほかにもあります"));
}

StoreResult loadResult(const StoreFile& state, const std::filesystem::path& file) {
    StoreResult r;
    if (state.notKept.empty()) return r;
    // A broken record blocks every save, which matters more than what a save would lose.
    r.message = state.recordBroken ? msg::brokenRecord() : msg::notKeptAtLoad();
    r.notKept = state.notKept;
    r.detail = fileDetail(file, {});
    for (const auto& n : state.notKept) r.detail += "\r" + n;
    return r;
}

StoreResult malformedLine(const std::string& loadMessage, const std::filesystem::path& file, size_t lineNumber,
                          std::string_view line) {
    return StoreResult::failed(loadMessage, fileDetail(file, {}) + "\r" + lineDetail(lineNumber, line));
}

StoreResult checkBeforeSave(const StoreFile& state, const std::filesystem::path& file, SaveConsent consent) {
    // A member save interrupted since the load is completed first, or a later rename of its
    // temporary file would undo this save; what it changed is then someone else's change.
    const FolderHandle dir(file.parent_path());
    if (dir.ok())
        if (const RecordCheck record = completeInterruptedSave(dir); !record.ok())
            return StoreResult::failed(record.kind == RecordCheck::Kind::Broken ? msg::brokenRecord() : msg::interruptedSave(),
                                       fileDetail(commitRecordFile(file.parent_path()), record.error));
    if (!consent.writeThroughLink) {
        if (const auto outside = linkedOutside(file)) {
            StoreResult r{StoreResult::Kind::LinkedOutside,
                          file.filename().string() + sj(" はデータフォルダの外のファイルへのリンクです。保存するとそのファイル ") +
                              pathText(*outside) + sj(" が書き換えられます"),
                          fileDetail(file, sj("リンク先: ") + pathText(*outside)), {}};
            return r;
        }
    }
    if (state.lostAtLoad() && !consent.writeDespiteLoss) {
        StoreResult r{StoreResult::Kind::LostAtLoad, msg::lostAtLoad(), fileDetail(file, {}), state.notKept};
        for (const auto& n : state.notKept) r.detail += "\r" + n;
        return r;
    }
    if (!consent.overwriteOthersChange && changedSince(state.stamp, file))
        return {StoreResult::Kind::ChangedOnDisk, msg::othersChanged(), fileDetail(file, {}), {}};
    return StoreResult::success();
}

StoreResult saveStoreFile(StoreFile& state, const std::filesystem::path& file, std::string_view bytes,
                          const std::string& saveMessage, SaveConsent consent) {
    return saveStoreFile(state, file, [bytes](const PieceSink& put) { put(bytes); }, saveMessage, consent);
}

StoreResult saveStoreFile(StoreFile& state, const std::filesystem::path& file, const TextPieces& bytes,
                          const std::string& saveMessage, SaveConsent consent) {
    if (auto refused = checkBeforeSave(state, file, consent); !refused.ok()) return refused;
    std::string error;
    FileStamp written;
    if (!writeDataFile(file, bytes, error, &written)) return writeFailed(saveMessage, file, error);
    state = StoreFile{written, {}};
    return StoreResult::success();
}

bool writeDataFile(const std::filesystem::path& file, std::string_view bytes, std::string& error, FileStamp* stamp) {
    return writeDataFile(file, [bytes](const PieceSink& put) { put(bytes); }, error, stamp);
}

bool writeDataFile(const std::filesystem::path& file, const TextPieces& bytes, std::string& error, FileStamp* stamp) {
    const FolderHandle dir(file.parent_path());
    if (!dir.ok()) {
        error = std::strerror(dir.error());
        return false;
    }
    const std::string name = file.filename().string();
    struct stat st {};
    // A link was let through by checkBeforeSave (it stays in the folder, or the user agreed).
    if (dir.stat(name, st) && S_ISLNK(st.st_mode)) return writeFileAtomically(file, bytes, error, stamp);
    AtomicWrite w;
    if (!w.prepareIn(dir, name, bytes, error) || !w.commit(error)) return false;
    if (stamp) *stamp = w.stamp();
    return true;
}

StoreResult commitFailure(const CommitOutcome& outcome, std::span<const CommitFile> files,
                          std::span<const std::string> saveMessages, const std::filesystem::path& dataDir) {
    const size_t f = outcome.failedFile;
    const bool aFile = f < files.size();
    // An index outside files stands for the commit record. That case reads saveMessages[0], so the
    // span must never be empty.
    StoreResult r = writeFailed(saveMessages[aFile ? f : 0], aFile ? files[f].target : commitRecordFile(dataDir), outcome.error);
    if (outcome.kind == CommitOutcome::Kind::Pending) {
        r.detail += "\r" + sj("保存の内容は記録されています。ファイルの置き換えは次に読み込むとき（または保存するとき）に完了します");
        return r;
    }
    std::string names;
    for (const CommitFile& file : files) names += (names.empty() ? std::string() : sj(" と ")) + file.target.filename().string();
    r.detail += "\r" + names + sj(files.size() > 2 ? " はどれも前の内容のままです" : " はどちらも前の内容のままです");
    return r;
}

StoreResult writeFailed(const std::string& saveMessage, const std::filesystem::path& file, const std::string& error) {
    return StoreResult::failed(msg::saveFailure(saveMessage, error), fileDetail(file, error));
}

}  // namespace rotamint
