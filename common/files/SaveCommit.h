#pragma once
// A save that replaces several data files as one commit (the member save: member.txt and
// toban.txt, whose team lists name members by number). After a crash at any instant, the next
// load of any program sees all old or all new files, never a mix:
//   1. every new file is written beside its target and flushed ("member.txt.XXXXXX");
//   2. a commit record naming those temporary files is written and flushed ("save.commit"):
//      from here on the save has happened;
//   3. the temporary files are renamed over their targets, one by one;
//   4. the record is removed.
// A load finds a record only after a crash between 2 and 4, and completes the renames first
// (completeInterruptedSave); before 2 the temporaries are swept as any killed save's are.
// Temporary files keep the name older builds know, so an older build ignores them.
//
//   const CommitFile files[] = {{memberFile(dir), memberBytes(store)}, {groupFile(dir), bytes}};
//   const CommitOutcome o = commitFiles(dir, files);
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextFile.h"

namespace rotamint {

inline std::filesystem::path commitRecordFile(const std::filesystem::path& dir) { return dir / "save.commit"; }

struct CommitFile {
    std::filesystem::path target;
    std::string_view bytes;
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

// Completes a save that a crash interrupted after its commit record was written (see above);
// does nothing when the folder holds no record. false with a Shift_JIS reason when the record
// cannot be read or a file cannot be put in place: the record is then left for the next try.
bool completeInterruptedSave(const std::filesystem::path& dataDir, std::string& error);

}  // namespace rotamint
