#include "reminders/ReminderState.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "text/Codec.h"
#include "text/TextFile.h"

namespace rotamint {

bool ReminderState::load(const std::filesystem::path& path, std::string& error) {
    entries_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    std::string why;
    const auto bytes = readWholeFile(path, why);
    if (!bytes) {
        error = path.string() + ": " + toUtf8(why);
        return false;
    }
    if (!parse(*bytes, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

bool ReminderState::parse(const std::string& text, std::string& error) {
    entries_.clear();
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        for (const nlohmann::json& e : j.at("sent")) {
            const auto day = parseIsoDate(e.at("day").get<std::string>());
            if (!day) throw std::runtime_error("bad day " + e.at("day").get<std::string>());
            entries_.push_back({*day, e.at("to").get<std::string>(), e.value("at", std::string())});
        }
    } catch (const std::exception& e) {
        entries_.clear();
        error = std::string("not a reminder state file (") + e.what() + ")";
        return false;
    }
    return true;
}

bool ReminderState::sent(Date day, const std::string& to) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.day == day && e.to == to; });
}

void ReminderState::record(Date day, const std::string& to, const DateTime& at) {
    if (!sent(day, to)) entries_.push_back({day, to, at.text()});
}

void ReminderState::forgetBefore(Date keepFrom) {
    std::erase_if(entries_, [&](const Entry& e) { return e.day < keepFrom; });
}

std::string ReminderState::text() const {
    nlohmann::json sent = nlohmann::json::array();
    for (const Entry& e : entries_) sent.push_back({{"day", e.day.text('-')}, {"to", e.to}, {"at", e.at}});
    return nlohmann::json{{"sent", sent}}.dump(2) + "\n";
}

bool ReminderState::save(const std::filesystem::path& path, std::string& error) const {
    std::string why;
    if (writeFileAtomically(path, text(), why)) return true;
    error = path.string() + ": " + toUtf8(why);
    return false;
}

}  // namespace rotamint
