#pragma once
// One input through a reader (or a whole folder through every reader, check, export and save),
// with the properties that must hold for any bytes. A broken property aborts, so libFuzzer
// and the corpus replay both report it.
#include <string_view>

namespace rotamint::fuzz {

// Splits a folder input into its three files: calender.txt, member.txt and toban.txt are
// separated by this marker (missing parts are empty files).
inline constexpr std::string_view kFileMarker = "\xFF\xFE\xFD";

void calendarInput(std::string_view bytes);
void memberInput(std::string_view bytes);
void groupInput(std::string_view bytes);
void folderInput(std::string_view bytes);
// A commit record, the marker, then the bytes of a temporary of member.txt beside it: whatever the
// record says, nothing outside the folder changes and a read-only load changes nothing.
void recordInput(std::string_view bytes);
// daiko.txt, read against a small fixed folder.
void substituteInput(std::string_view bytes);

}  // namespace rotamint::fuzz
