#pragma once
// A save that replaces several data files as one commit (the member save: member.txt and
// toban.txt, whose team lists name members by number). After a crash at any instant, the next
// load of any program sees all old or all new files, never a mix:
//   1. every new file is written beside its target and flushed (a temporary, text/TextFile.h);
//   2. a commit record naming those temporary files is written and flushed ("save.commit"):
//      from here on the save has happened;
//   3. the temporary files are renamed over their targets, one by one;
//   4. the record is removed.
// A load finds a record only after a crash between 2 and 4, and completes the renames first
// (completeInterruptedSave); before 2 the temporaries are swept as any killed save's are.
//
// The folder is shared, so a record is trusted only as far as it can be checked. It names
// entries of the data folder by bare name only: each target one of the four data files (a
// regular file or none, never a link), each temporary a temporary of its own target in this
// build's form (a record left by an earlier build is broken: its renames were never checked). Every temporary must be a regular file holding the size and
// hash recorded (or be gone, its target holding them: renamed already). A record that is anything
// else (a link, a FIFO, a folder, another shape, a path, a file that does not check out) is
// "broken": nothing is renamed, it is reported with the reason, and no save is possible until
// someone removes it. Everything goes through one handle of the folder (text/FolderHandle.h).
//
// A data file that is a symbolic link (a shared file linked into the folder) is not a bare entry:
// it is written through the link, outside the record, just before the record is written. A crash
// between that rename and the record's can leave it new and the others old.
//
//   const CommitFile files[] = {{memberFile(dir), memberBytes(store)}, {groupFile(dir), bytes}};
//   const CommitOutcome o = commitFiles(dir, files);
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/FolderHandle.h"
#include "text/TextFile.h"

namespace rotamint {

inline std::filesystem::path commitRecordFile(const std::filesystem::path& dir) { return dir / "save.commit"; }

struct CommitFile {
    std::filesystem::path target;  // a data file: the data folder / a bare name
    std::string_view bytes;
    TextPieces pieces = {};  // when set, the text made as it is written, in place of bytes
};

struct CommitOutcome {
    enum class Kind {
        Done,        // every file replaced
        NotWritten,  // nothing replaced; failedFile and error say why
        Pending,     // the commit is recorded but a rename failed: the next load completes it
    };
    Kind kind = Kind::Done;
    size_t failedFile = 0;            // index into the files; files.size() for the record itself
    std::string error;                // the system's description
    std::vector<FileStamp> stamps;    // of the files as written (Done and Pending)
};

CommitOutcome commitFiles(const std::filesystem::path& dataDir, std::span<const CommitFile> files);

// What a folder's commit record came to.
struct RecordCheck {
    enum class Kind {
        None,       // no record: nothing to do
        Completed,  // a record that checked out: its renames done, the record removed
        Broken,     // not a record of a save of this folder: nothing renamed; error says why
        Failed,     // a good record whose renames failed (permissions, I/O): left for the next try
    };
    Kind kind = Kind::None;
    std::string error;  // Shift_JIS: the record's path and the reason
    bool ok() const { return kind == Kind::None || kind == Kind::Completed; }
};

// Completes a save that a crash interrupted after its commit record was written (see above).
RecordCheck completeInterruptedSave(const FolderHandle& dataDir);
// Whether the folder holds a commit record of any kind (an entry named save.commit).
bool hasCommitRecord(const FolderHandle& dataDir);

}  // namespace rotamint
