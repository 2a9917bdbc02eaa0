/*
 * Parses and formats the short texts of requests and settings; no function keeps state between
 * calls. The parsers report bad input with nullopt, and number is their shared strict reader of
 * decimal digits. Two pairs must change together: noneMatchHits looks for the tag that entityTag
 * makes, and parseHttpDate reads the form that httpDate writes. percentDecode does not judge the
 * bytes it yields; validUtf8 is a separate step for that.
 */
#include "HttpRules.h"

#include <xxhash.h>

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rotamint::board {
namespace {

// Returns -1 for a character that is no hex digit, which percentDecode takes as a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> number(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be used up, so "80x" fails, as do a leading space or plus sign. A minus
    // sign is read, which is why parseListen and parseFeedDays test for negative values.
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and fails here, "%41" has size 3
        // and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "%E5" this is 14 * 16 + 5 = 229, one byte of what may be a longer UTF-8 character.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0;
        // The lead byte gives the number of bytes that follow and the top bits of the code point.
        // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they
        // are refused like a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07;
        else return false;
        if (i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E5 B1 B1 goes from 0x5 to 0x171 to 0x5C71.
            cp = (cp << 6) | (d & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 would be an overlong zero, and ED A0
        // 80 the surrogate U+D800.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string httpDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    // The names come from the fixed English tables and not from strftime, whose names follow the
    // locale.
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[static_cast<size_t>(tm.tm_wday)],
                  tm.tm_mday, kMonths[static_cast<size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
    std::tm tm{};
    // The fields sit at fixed offsets, which the length test above makes valid. The name of the
    // weekday is not compared with the date.
    const auto day = number(text.substr(5, 2)), year = number(text.substr(12, 4)), hour = number(text.substr(17, 2)),
               minute = number(text.substr(20, 2)), second = number(text.substr(23, 2));
    if (!day || !year || !hour || !minute || !second || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':')
        return std::nullopt;
    int month = -1;
    for (size_t m = 0; m < kMonths.size(); ++m)
        if (text.substr(8, 3) == kMonths[m]) month = static_cast<int>(m);
    // Second 60 is let through for a leap second; timegm carries it into the next minute.
    if (month < 0 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    tm.tm_year = *year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm reads the fields as UTC; mktime would shift the result by the server's time zone.
    return timegm(&tm);
}

std::string entityTag(std::string_view body) {
    // 128 bits, so that two states of a folder never share a tag by chance. A member's feed of
    // a year is several MB and its tag is made on the first answer after every change: the hash
    // reads the body in wide steps (a byte-at-a-time hash was a third of that answer's time).
    const XXH128_hash_t h = XXH3_128bits(body.data(), body.size());
    char buf[40];
    // The quotes are part of the tag, and each half is padded to 16 digits so that the length is
    // always 34.
    std::snprintf(buf, sizeof buf, "\"%016llx%016llx\"", static_cast<unsigned long long>(h.high64),
                  static_cast<unsigned long long>(h.low64));
    return buf;
}

bool noneMatchHits(std::string_view header, std::string_view tag) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    // The star counts only when it is the whole header, not as one item of a list.
    if (trim(header) == "*") return true;
    while (!header.empty()) {
        const size_t comma = header.find(',');
        std::string_view item = trim(header.substr(0, comma));
        // Dropping "W/" makes the comparison weak; the quotes stay, since tag carries them too.
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == tag) return true;
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    return false;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // The lengths go into diff because the loop pads the shorter text with zeros: "ab" and "ab"
    // plus a NUL byte would otherwise compare equal.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff = static_cast<unsigned char>(diff | (x ^ y));
    }
    // Kept from being turned into an early exit.
    volatile unsigned char result = diff;
    return result == 0;
}

std::optional<ListenAddress> parseListen(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    // "[::1]:8080" gives host "::1" and port 8080. Without brackets a host holding a colon is
    // refused, as "::1:8080" could be read in two ways.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string_view::npos) return std::nullopt;
    const auto port = number(text.substr(colon + 1));
    if (host.empty() || !port || *port < 0 || *port > 65535) return std::nullopt;
    return ListenAddress{std::string(host), *port};
}

bool isLoopbackHost(std::string_view host) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string h(host);
    in_addr v4{};
    // The address is in network order; after ntohl its top byte is the first number, 127 for the
    // whole loopback block.
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

std::optional<FeedDays> parseFeedDays(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto past = number(text.substr(0, colon)), ahead = number(text.substr(colon + 1));
    // The upper bound keeps both counts small enough for plain int arithmetic on days.
    if (!past || !ahead || *past < 0 || *ahead < 0 || *past > 20000 || *ahead > 20000) return std::nullopt;
    return FeedDays{*past, *ahead};
}

}  // namespace rotamint::board
