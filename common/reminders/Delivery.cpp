/*
 * Holds the decisions of sending that need no network: how long to wait between tries, which
 * replies count as temporary, and how a URL's text is cut down to its scheme and host. shownHost
 * relies on urlParts, so a host it returns has passed that function's character check. No state is
 * kept between calls.
 */
#include "reminders/Delivery.h"

#include <algorithm>
#include <cctype>

namespace rotamint {

std::chrono::milliseconds RetryPolicy::delayBefore(int attempt) const {
    std::chrono::milliseconds d = firstDelay;
    // Doubling starts with the third try: by default 5 s before try 2, 10 s before try 3, 40 s
    // before try 5, then 60 s from try 6 on. Stopping at maxDelay also keeps a large attempt
    // number from overflowing.
    for (int n = 2; n < attempt && d < maxDelay; ++n) d *= 2;
    return std::min(d, maxDelay);
}

bool transientHttpStatus(long status) { return status == 408 || status == 425 || status == 429 || (status >= 500 && status <= 599); }

bool transientSmtpReply(long code) { return code >= 400 && code <= 499; }

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<UrlParts> urlParts(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    UrlParts parts;
    parts.scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        parts.hasUserInfo = true;
        rest.remove_prefix(at + 1);
    }
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = lower(rest.substr(1, close - 1));
    } else {
        parts.host = lower(rest.substr(0, std::min(rest.find(':'), rest.size())));
    }
    if (parts.host.empty()) return std::nullopt;
    for (const char c : parts.host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_')) return std::nullopt;
    return parts;
}

std::string shownHost(std::string_view url) {
    const auto parts = urlParts(url);
    return parts ? parts->host : "(the address)";
}

bool loopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    return std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace rotamint
