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
#include <filesystem>
#include <string>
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

}  // namespace rotamint
