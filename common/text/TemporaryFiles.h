#pragma once
// The names of a save's temporary files, and the sweep of those a killed save left behind.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/FolderHandle.h"

namespace rotamint {

// Temporary files of a save sit beside their target under a name no person types:
//   "member.txt.~rotamint.HHHHHHHH.PID.RRRRRR.tmp"
// HHHHHHHH tells the writer's host (a hash of its name), PID its process id on that host, and
// RRRRRR is random. Only names of exactly this form are ever swept.
std::string temporaryNameFor(std::string_view target);
struct TemporaryName {
    std::string_view target;  // the file it was to replace
    std::uint32_t host = 0;
    long pid = 0;
};
std::optional<TemporaryName> parseTemporaryName(std::string_view name);
bool isTemporaryOf(std::string_view name, std::string_view target);
// The form earlier builds made ("member.txt." + six letters or digits), which a person may also
// type ("toban.txt.202401"): never swept, only recognised (a commit record of an earlier build
// may name one; an output file may not replace one).
bool isLegacyTemporaryOf(std::string_view name, std::string_view target);
// This host's tag in temporary names.
std::uint32_t thisHostTag();

// Removes, in the folder itself only, temporary files of the given targets that a killed save
// left behind: regular files of the form above whose writer ran on this host and is gone (older
// than a minute), and any older than minAge (a writer on another machine of a shared folder).
// Links, folders and every other name are left alone.
void sweepStaleTemporaries(const FolderHandle& dir, std::span<const std::string_view> targets,
                           std::chrono::seconds minAge = std::chrono::hours(1));

}  // namespace rotamint
