#include "files/Store.h"

namespace rotamint {

void Store::InitBlank(Date today) {
    TobData& blank = TobBlank();
    blank = TobData{};
    blank.StartDate = today;
    MemTable[kMaxMembers].clear();
    MemKeys[kMaxMembers].clear();
}

std::filesystem::path DataFolder() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // A vanished working directory makes every load and save fail with the store's message.
    if (ec) return std::filesystem::path("/nonexistent/TobanData");
    return std::filesystem::path(cwd.string() + "/TobanData");
}

}  // namespace rotamint
