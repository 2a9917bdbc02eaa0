#include "store/Store.h"

namespace rotamint {

void Store::InitBlank(Date today) {
    TobData& blank = TobBlank();
    blank = TobData{};
    blank.StartDate = today;
    MemTable[kMaxMembers].clear();
    MemKeys[kMaxMembers].clear();
}

bool isOwnFileName(std::string_view name) {
    for (const std::string_view own : kOwnFileNames)
        if (name == own || isTemporaryOf(name, own) || isLegacyTemporaryOf(name, own)) return true;
    return false;
}

std::filesystem::path DataFolder() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // A vanished working directory makes every load and save fail with the store's message.
    if (ec) return std::filesystem::path("/nonexistent/TobanData");
    return std::filesystem::path(cwd.string() + "/TobanData");
}

}  // namespace rotamint
