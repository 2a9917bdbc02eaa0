/*
 * Keeps the sent list in a vector and carries it to and from JSON, an object whose "sent" array
 * holds day, to and at. parse and text are the two directions; load and save add the file and put
 * its path before the error. Nothing in ReminderState takes the lock, so the caller must hold a
 * ReminderStateLock around load, the sends and the last save.
 */
#include "reminders/ReminderState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "text/Codec.h"
#include "text/TextFile.h"

namespace rotamint {

bool ReminderState::load(const std::filesystem::path& path, std::string& error) {
    entries_.clear();
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone goes on to the read
    // instead of passing as an empty state.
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
            // Thrown into the catch below, so a bad day is refused like broken JSON and the
            // entries read before it are dropped. A missing "at" is accepted as empty text.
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

std::optional<ReminderStateLock> ReminderStateLock::take(const std::filesystem::path& state,
                                                         std::chrono::milliseconds wait, std::string& error) {
    const std::filesystem::path path = state.string() + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Tried without blocking so that the wait can end; even a wait of 0 gets one try. EINTR
        // tries again whatever the deadline.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ReminderStateLock(fd);
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            error = path.string() + ": another run on this state is still sending";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The reason is read before close, which may change errno.
    error = path.string() + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
}

ReminderStateLock::~ReminderStateLock() {
    // A moved-from lock holds -1 and closes nothing. Closing releases the lock but leaves the
    // .lock file; removing it could let two runs lock different files under one name.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace rotamint
