#pragma once
// A reminder as an Internet mail: headers and a UTF-8 plain-text body, ready for SMTP.
//
//   MailHeaders h{"toban@example.jp", {"all@example.jp"}, reminderSubject(day),
//                 mailDateHeader(std::time(nullptr)), messageId(day.date, "all@example.jp", salt, "example.jp")};
//   const std::string bytes = mimeMessage(h, reminderText(day));   // CR LF line ends
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "store/Date.h"

namespace rotamint {

// A plain address (local@domain, no name, no brackets) that can go into a header and an SMTP
// command unchanged: printable ASCII without spaces, quotes, brackets, commas or semicolons,
// one '@' with text on both sides. Anything else could carry a header or a command of its own.
bool isMailAddress(std::string_view address);
// The domain of an address (after the '@').
std::string_view mailDomain(std::string_view address);

// A header value as RFC 2047 encoded words ("=?UTF-8?B?…?=") when it holds anything but
// printable ASCII, each word at most 75 characters and never splitting a character, words after
// the first on folded lines. Printable ASCII is kept as it is.
std::string encodedHeaderText(std::string_view utf8);

// "Tue, 14 Apr 2026 17:00:00 +0900": the time in the system's zone, English names as mail wants.
std::string mailDateHeader(std::time_t when);
// "<rotamint.20260415.HHHHHHHHHHHHHHHH@domain>": one per message, told apart by the day, the
// recipient and the salt (different on every run).
std::string messageId(Date day, std::string_view recipient, std::uint64_t salt, std::string_view domain);

struct MailHeaders {
    std::string from;
    std::vector<std::string> to;
    std::string subject;  // UTF-8
    std::string date;     // mailDateHeader
    std::string messageId;
};
// The whole message, lines ended by CR LF, the body base64 (so no line of it is too long and no
// line starts with a dot that SMTP would take for the end). Throws std::invalid_argument for an
// address that isMailAddress refuses.
std::string mimeMessage(const MailHeaders& headers, std::string_view utf8Body);

}  // namespace rotamint
