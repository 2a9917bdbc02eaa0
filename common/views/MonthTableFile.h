#pragma once
// Where a month table's workbook or PDF is written: by the rules of every output file of the
// programs (never over a special file or a data file, never half-written).
#include <filesystem>
#include <string>
#include <string_view>

namespace rotamint {

// Writes bytes to target atomically; false with a description (Shift_JIS) in error when the
// target is refused or cannot be written. dataFolder is the folder of the data files.
bool writeMonthTableFile(const std::filesystem::path& target, std::string_view bytes,
                         const std::filesystem::path& dataFolder, std::string& error);

}  // namespace rotamint
