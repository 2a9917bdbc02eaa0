#include "views/MonthTableFile.h"

#include "files/Store.h"
#include "text/Codec.h"
#include "text/TextFile.h"

namespace rotamint {

bool writeMonthTableFile(const std::filesystem::path& target, std::string_view bytes,
                         const std::filesystem::path& dataFolder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path real = writeTarget(target);
    const fs::file_status st = fs::status(real, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        error = sj("通常のファイルではないため書き込めません: ") + real.string();
        return false;
    }
    // A data file, also one that does not exist yet: a table written over the calendar would be
    // read as the calendar at the next start.
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    for (const fs::path& data : {calendarFile(dataFolder), memberFile(dataFolder), groupFile(dataFolder)})
        if ((fs::exists(st) && fs::equivalent(real, data, ec)) ||
            (real.filename() == data.filename() && fs::equivalent(folder, dataFolder, ec))) {
            error = sj("データファイルには書き込めません: ") + real.string();
            return false;
        }
    return writeFileAtomically(target, bytes, error);
}

}  // namespace rotamint
