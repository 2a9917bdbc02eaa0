#pragma once
// The steps the three readers and writers share around their formats: reading a data file with
// its stamp and its notes, the detail texts of a failure, and the checks before a write.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <span>

#include "files/SaveCommit.h"
#include "store/Store.h"
#include "store/StoreResult.h"
#include "text/TextFile.h"

namespace rotamint {

// Reads a store's file (through a link, if it is one). In Repair mode an interrupted save of the
// folder is completed and the folder's stale temporaries swept first; a broken commit record is
// noted in state.notKept (so every save asks, and refuses). In ReadOnly mode nothing is written
// and a commit record makes the read fail with Kind::SaveInProgress. Records the stamp in state
// and the format notes (LF line ends, UTF-8, bytes after an end-of-file mark) in state.notKept.
// On failure returns nullopt and sets failure to the load message with the path and the reason.
std::optional<std::string> readStoreFile(const std::filesystem::path& file, StoreFile& state,
                                         const std::string& loadMessage, StoreResult& failure,
                                         LoadMode mode = LoadMode::Repair);

// readStoreFile for a reader of lines, in pieces (text/TextFile.h): opens the file after the
// same steps, for the reader to read its lines, then finishStoreFile (also after a reader that
// stops early) reads the rest, completes the stamp and puts the format notes in state.notKept
// where readStoreFile puts them. Each false with failure set (a read that failed on the way).
bool openStoreFile(const std::filesystem::path& file, StoreFile& state, const std::string& loadMessage,
                   StoreResult& failure, LoadMode mode, PieceLines& lines, StampHash hash = StampHash::Taken);
bool finishStoreFile(PieceLines& lines, StoreFile& state, const std::string& loadMessage,
                     const std::filesystem::path& file, StoreResult& failure);

// Where a data file that is a link to a file outside its folder points; nullopt for a regular
// file, a missing one, or a link that stays inside the folder.
std::optional<std::filesystem::path> linkedOutside(const std::filesystem::path& file);

// "ファイル: <path>" CR "理由: <reason>" (Shift_JIS; reason already Shift_JIS).
std::string fileDetail(const std::filesystem::path& file, const std::string& reason);
// "<n>行目: 「<up to 60 bytes>」 (hex bytes)": which line of a file is malformed, and its bytes
// (control bytes and broken characters are visible in the hex).
std::string lineDetail(size_t lineNumber, std::string_view line);

// Adds a finding to what a load did not keep; after many, one summary line stands for the rest.
void noteNotKept(StoreFile& state, std::string note);
// A successful load's result: ok, with state's notes and the path as detail when it has notes.
StoreResult loadResult(const StoreFile& state, const std::filesystem::path& file);
// A failed load's result for a malformed line.
StoreResult malformedLine(const std::string& loadMessage, const std::filesystem::path& file, size_t lineNumber,
                          std::string_view line);

// Whether a store may be written to file: refuses while the folder holds a broken commit record
// (Failed), and where consent does not cover it: a data file linked to a file outside the folder
// (LinkedOutside), a load that lost data (LostAtLoad), someone else's change (ChangedOnDisk).
StoreResult checkBeforeSave(const StoreFile& state, const std::filesystem::path& file, SaveConsent consent);
// The save of one store's file: checkBeforeSave, the atomic write, the state's new stamp.
StoreResult saveStoreFile(StoreFile& state, const std::filesystem::path& file, std::string_view bytes,
                          const std::string& saveMessage, SaveConsent consent);
StoreResult saveStoreFile(StoreFile& state, const std::filesystem::path& file, const TextPieces& text,
                          const std::string& saveMessage, SaveConsent consent);
// Writes one data file atomically inside its folder: never through a link, unless the entry is a
// link that checkBeforeSave let through. false with the system's description in error.
bool writeDataFile(const std::filesystem::path& file, std::string_view bytes, std::string& error, FileStamp* stamp);
bool writeDataFile(const std::filesystem::path& file, const TextPieces& text, std::string& error, FileStamp* stamp);
// A write failure's result: the store's save message with the description, the path as detail.
StoreResult writeFailed(const std::string& saveMessage, const std::filesystem::path& file, const std::string& error);
// The result of a commit of several stores' files (commitFiles) that did not end cleanly: the save
// message of the file that failed (the first file's for the commit record) with what the folder
// holds now: every file as before (NotWritten), or the save recorded for the next load to
// complete (Pending). saveMessages: one per file.
StoreResult commitFailure(const CommitOutcome& outcome, std::span<const CommitFile> files,
                          std::span<const std::string> saveMessages, const std::filesystem::path& dataDir);

}  // namespace rotamint
