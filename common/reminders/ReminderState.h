#pragma once
// What the reminders already sent, by day and recipient, so that a timer firing twice or a run
// repeated after a failure sends each message once. Only the day, a recipient's label (a mail
// address, or "chat" with the webhook's host and the groups) and when it went are kept: never a
// webhook address or a password.
//
//   ReminderState state;
//   if (!state.load(path, error)) fail(error);     // a missing file is an empty state
//   if (!state.sent(day, "mail a@example.jp")) { send(); state.record(day, "mail a@example.jp", now);
//                                                state.save(path, error); }   // after every send
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/Clock.h"
#include "store/Date.h"

namespace rotamint {

class ReminderState {
public:
    struct Entry {
        Date day;
        std::string to;
        std::string at;  // "YYYY/MM/DD HH:NN:SS"
    };

    // A missing file reads as no entry; a file that is not such a state is refused (error, UTF-8)
    // rather than taken as empty, which would send everything again.
    bool load(const std::filesystem::path& path, std::string& error);
    bool parse(const std::string& text, std::string& error);
    bool sent(Date day, const std::string& to) const;
    void record(Date day, const std::string& to, const DateTime& at);
    // Entries for days before `keepFrom` are dropped, so the file stays small.
    void forgetBefore(Date keepFrom);
    std::string text() const;
    // Written whole through a temporary file and a rename: a kill leaves the old state or the new.
    bool save(const std::filesystem::path& path, std::string& error) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Two runs on one state (a timer firing while the last run still waits on a slow mail server)
// would both read it, both send, and one's records would overwrite the other's. A run holds
// this lock from before it reads the state until its last save: a lock (flock) on the file
// "STATE.lock" beside the state, which the system drops when the process ends, however it ends.
class ReminderStateLock {
public:
    // Waits up to `wait` for a run holding it to finish; nullopt and a reason (UTF-8) when it
    // does not, or when the lock file cannot be opened.
    static std::optional<ReminderStateLock> take(const std::filesystem::path& state, std::chrono::milliseconds wait,
                                                 std::string& error);
    ReminderStateLock(ReminderStateLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ReminderStateLock& operator=(ReminderStateLock&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~ReminderStateLock();

private:
    explicit ReminderStateLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace rotamint
