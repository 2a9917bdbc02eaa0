#pragma once
// The readers of the commands' arguments: each returns the value or throws a UsageError whose
// text says what to type instead (exit 2).
#include <optional>
#include <string>

#include "CliContext.h"
#include "calendar/Clock.h"
#include "store/Date.h"

namespace rotamint::cli {

// A date option's value (--from): YYYY-MM-DD or YYYY/MM/DD.
Date dateArgument(const std::string& option, const std::string& text);
// A date operand (DATE).
Date dateOperand(const std::string& text);
// --now: "YYYY/MM/DD HH:NN:SS"; nullopt for an empty text (the caller's clock then).
std::optional<DateTime> nowArgument(const std::string& text);

// An argument as the stored bytes: typed text is UTF-8 unless the output is CP932. Text that
// Shift_JIS cannot hold names nothing stored (and must not match an empty title): a UsageError.
std::string storedBytes(const Context& ctx, const std::string& text, const char* what);

// The 0-based member named by a 1-based number (digits; leading zeros count for nothing) or the
// name (exact, else compared without spaces of either width, else a unique part of one name);
// a part of several names is a UsageError that lists them.
int memberArgument(const Context& ctx, const std::string& text);
// The help of an argument that memberArgument / groupArgument reads.
inline constexpr const char* kMemberHelp = "1-based member number, or the name or a part of it that only one name holds (spaces of either width ignored)";
inline constexpr const char* kGroupHelp = "0-based group index, or the title (spaces of either width ignored)";
// The 0-based group named by a 0-based index (digits) or the title (exact, else compared without spaces).
int groupArgument(const Context& ctx, const std::string& text);

// Unless from..to is a non-empty range inside the loaded calendar: a UsageError.
void checkRangeInCalendar(const Store& store, Date from, Date to);
// A stored text as a column of tab-separated output: its tabs, which would shift the columns,
// become spaces.
std::string field(std::string_view bytes);

// The output option's value written by the rules of files/OutputFile.h (never a data file, a
// device written through, a file replaced whole). On failure prints why on standard error
// and returns false: nothing was written.
bool writeOutputOption(Context& ctx, const std::string& option, const std::string& path, std::string_view bytes);

}  // namespace rotamint::cli
