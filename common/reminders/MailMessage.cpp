/*
 * Builds the text of a mail from checked parts. mimeMessage puts it together: it refuses bad
 * addresses and unprintable date or id values before writing any header, passes the subject
 * through encodedHeaderText, and sends the body through base64. mailDateHeader and messageId make
 * the values a caller places in MailHeaders beforehand. The same base64 helper serves the
 * subject's encoded words and the body, and adds no line breaks, so each caller folds its own
 * output.
 */
#include "reminders/MailMessage.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace rotamint {

bool isMailAddress(std::string_view a) {
    const size_t at = a.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 >= a.size() || a.find('@', at + 1) != std::string_view::npos)
        return false;
    if (a.size() > 254) return false;
    for (const char c : a) {
        const auto u = static_cast<unsigned char>(c);
        // Excludes spaces, control characters including CR and LF, DEL and every byte of a
        // multi-byte UTF-8 character, so an accepted address cannot end a header line.
        if (u <= 0x20 || u >= 0x7F) return false;
        if (std::string_view("\"(),:;<>[\\]").find(c) != std::string_view::npos) return false;
    }
    return true;
}

std::string_view mailDomain(std::string_view address) {
    const size_t at = address.find('@');
    return at == std::string_view::npos ? std::string_view{} : address.substr(at + 1);
}

namespace {

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full group of three bytes becomes a 24-bit number, read out six bits at a time from the
    // top. The casts to uint8_t keep bytes above 0x7F from being sign-extended into the
    // neighbouring bits.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=". For example "M"
    // (0x4D) is shifted to 0x4D0000, whose top sixes are 19 and 16, so the result is "TQ==".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool printableAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
}

// Length of the UTF-8 character that starts with byte c (1 for a stray byte).
size_t utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

void checkAddress(const std::string& a) {
    if (!isMailAddress(a)) throw std::invalid_argument("not a plain mail address: " + a);
}

}  // namespace

std::string encodedHeaderText(std::string_view utf8) {
    if (printableAscii(utf8)) return std::string(utf8);
    // "=?UTF-8?B?" and "?=" take 12 of a word's 75 characters; 45 bytes make 60 of base64.
    constexpr size_t kChunk = 45;
    std::string out;
    size_t p = 0;
    while (p < utf8.size()) {
        size_t end = p;
        // Takes whole characters while they fit, since each encoded word must decode by itself.
        // Twenty kana of three bytes each (60 bytes) become one word of 15 kana and a second of 5.
        while (end < utf8.size()) {
            const size_t n = utf8Length(static_cast<unsigned char>(utf8[end]));
            if (end + n - p > kChunk) break;
            end += n;
        }
        if (end == p) end = std::min(utf8.size(), p + 1);  // cannot happen with kChunk >= 4
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(utf8.substr(p, end - p)) + "?=";
        p = end;
    }
    return out;
}

std::string mailDateHeader(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // tm_gmtoff is in seconds, so 32400 becomes 540 minutes and prints as +0900. The sign is split
    // off because / and % on a negative offset would give two negative parts; -12600 becomes 210
    // minutes with '-', printed as -0330.
    const long offset = local.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[static_cast<size_t>(local.tm_wday)],
                  local.tm_mday, kMonths[static_cast<size_t>(local.tm_mon)], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return buf;
}

std::string messageId(Date day, std::string_view recipient, std::uint64_t salt, std::string_view domain) {
    // FNV-1a over the recipient and the salt: enough to tell the messages of a run apart.
    std::uint64_t h = 14695981039346656037ull ^ salt;
    // The salt is already in the starting value, so it affects every step. For one recipient two
    // different salts always give different hashes, because both the XOR and the multiplication by
    // an odd number are reversible in 64 bits.
    for (const char c : recipient) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return "<rotamint." + std::to_string(day.ymd()) + "." + buf + "@" + std::string(domain.empty() ? "localhost" : domain) + ">";
}

std::string mimeMessage(const MailHeaders& h, std::string_view utf8Body) {
    checkAddress(h.from);
    std::string to;
    for (const std::string& a : h.to) {
        checkAddress(a);
        // Further recipients go on folded lines; the space after CR LF marks a continuation of the
        // To header.
        to += (to.empty() ? "" : ",\r\n ") + a;
    }
    // These two values go into the message as they are, unlike the subject, where a line break
    // would end up inside an encoded word.
    if (!printableAscii(h.date) || !printableAscii(h.messageId)) throw std::invalid_argument("header with a line break");
    std::string out;
    out += "From: " + h.from + "\r\n";
    out += "To: " + to + "\r\n";
    out += "Subject: " + encodedHeaderText(h.subject) + "\r\n";
    out += "Date: " + h.date + "\r\n";
    out += "Message-ID: " + h.messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    // The body's own line ends as CR LF before encoding, as text/plain wants them.
    std::string body;
    // Dropping each CR and writing CR LF for each LF gives the same result for "a\nb" and
    // "a\r\nb", without doubling the CR.
    for (const char c : utf8Body) {
        if (c == '\n') body += "\r\n";
        else if (c != '\r') body += c;
    }
    const std::string encoded = base64(body);
    // 76 is a multiple of four, so each full line holds 57 whole bytes of the body. An empty body
    // adds no line after the blank one.
    for (size_t p = 0; p < encoded.size(); p += 76) out += encoded.substr(p, 76) + "\r\n";
    return out;
}

}  // namespace rotamint
