#pragma once
// The rules of sending that do not need a network: which failures are worth another try, how
// long to wait before it, and what of an address may be shown. A webhook address holds its
// secret in the path or the query (and a mail address may hold a password), so messages name
// the host and nothing else.
//
//   RetryPolicy policy;                                   // 3 tries: now, after 5 s, after 10 s
//   for (int attempt = 1;; ++attempt) {
//       const Attempt a = send();
//       if (a.ok() || !a.transient || attempt == policy.attempts) break;
//       sleep(policy.delayBefore(attempt + 1));
//   }
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rotamint {

struct RetryPolicy {
    int attempts = 3;
    std::chrono::milliseconds firstDelay{5000};
    std::chrono::milliseconds maxDelay{60000};
    // The wait before try n (n >= 2): firstDelay, doubled for each later try, at most maxDelay.
    std::chrono::milliseconds delayBefore(int attempt) const;
};

// An HTTP answer worth another try: 408, 425, 429 and every 5xx. Other 4xx answers say the
// request itself is wrong (a revoked webhook, a malformed body) and will not change.
bool transientHttpStatus(long status);
// SMTP: 4xx replies are temporary by the protocol's own definition, 5xx permanent.
bool transientSmtpReply(long code);

// The parts of a URL that matter here, split without resolving anything.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets for IPv6
    bool hasUserInfo = false;
};
std::optional<UrlParts> urlParts(std::string_view url);
// What may be shown of a URL: its host alone ("hooks.example.com"), or "(the address)" when
// it has no host that can be told.
std::string shownHost(std::string_view url);
// Whether the host is this machine (localhost, 127.0.0.0/8, ::1): plain HTTP and plain SMTP
// stay on the machine there, and only there.
bool loopbackHost(std::string_view host);

}  // namespace rotamint
