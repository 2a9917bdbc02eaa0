#pragma once
// The line discipline of iCalendar files: content lines end in CR LF and are folded so that no
// line is longer than 75 octets, a continuation line starting with one space. Folding never
// splits a UTF-8 character, so every physical line is valid UTF-8 on its own.
//
//   foldContentLines("DESCRIPTION:...200 bytes...\n")  ->  "DESCRIPTION:...\r\n ...\r\n ...\r\n"
#include <string>
#include <string_view>

namespace rotamint {

inline constexpr size_t kContentLineOctets = 75;

// Unfolded lines (ended by LF or CR LF, folds already removed) -> folded lines ending in CR LF.
std::string foldContentLines(std::string_view text);
// One unfolded line (without its line end), folded and ended by CR LF, appended to out.
void appendFoldedLine(std::string& out, std::string_view line);
// Folded CR LF (or LF) text -> one logical line per LF.
std::string unfoldContentLines(std::string_view text);

}  // namespace rotamint
