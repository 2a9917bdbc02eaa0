#pragma once
// The one place where text crosses between UTF-8 (widgets, terminal, source literals) and the
// Shift_JIS (code page 932) bytes that the data files and the tables hold.
#include <optional>
#include <string>
#include <string_view>

namespace rotamint {

// UTF-8 -> CP932. nullopt when the text holds a character CP932 cannot hold (or bad UTF-8):
// such text is refused, never silently replaced.
std::optional<std::string> toCp932(std::string_view utf8);

// CP932 -> UTF-8 for display. Bytes that are not valid CP932 show as U+FFFD.
std::string toUtf8(std::string_view cp932);

// A fixed text of the program (a UTF-8 literal) as CP932 bytes. Throws std::logic_error when the
// literal has no CP932 form, which is a programming error.
std::string sj(std::string_view utf8);

}  // namespace rotamint
