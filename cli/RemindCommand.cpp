// remind: one day's duties posted to a chat webhook and mailed, once per day and recipient.
// The texts, the bodies, the mail, the state and the retry rules are the core's (reminders/);
// this file reads the options and the secret files, and moves the bytes with libcurl.
// Only libcurl's types and constants are compiled in: the library is loaded when a run sends
// (see Curl below), so the other commands do not pay for it and for TLS at every start.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <thread>

#include "Arguments.h"
#include "Commands.h"
#include "calendar/Clock.h"
#include "reminders/ChatPayload.h"
#include "reminders/Delivery.h"
#include "reminders/MailMessage.h"
#include "reminders/MemberMail.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderState.h"
#include "text/Codec.h"
#include "text/TextFile.h"
#include "text/UserError.h"

namespace rotamint::cli {
namespace {

// Turns one day's duties into a list of messages and delivers them one after another. runRemind
// checks the options and reads the secrets before it loads the store, then builds one Outgoing per
// recipient, takes the lock on the state and reads it, and only then sends. Each try is one call
// of postOnce or mailOnce with a fresh CurlHandle, and its Attempt tells the loop whether to try
// again. The function pointers in the global `curl` are shared by all the sending code, so load
// must have succeeded before a CurlGlobal or CurlHandle is made. A dry run follows the same path
// but stops before that load.
struct RemindArgs {
    std::string date = "tomorrow";
    std::vector<std::string> groups;
    std::string webhookFile, format = "slack", caFile;
    std::string mailUrl, mailFrom, mailCredentials, membersMail;
    std::vector<std::string> mailTo;
    std::string state;
    bool dryRun = false, always = false;
    int attempts = 3;
    double retryDelay = 5, timeout = 30;
};

// One message to one place.
struct Outgoing {
    std::string label;  // the state's name of the recipient (no secret)
    std::string shown;  // what the output calls it
    bool chat = false;
    ChatPayload payload;               // chat
    std::string rcpt, subject, text;   // mail
};

// Filled by readSecrets. An empty user means that the mail server gets no login, and an empty
// webhook that none was given.
struct Secrets {
    std::string webhook;
    std::string user, password;
};

// The first line of a secret file, without its line end and surrounding spaces; the file's
// content itself never appears in a message.
std::vector<std::string> secretLines(const std::string& option, const std::string& path) {
    std::string why;
    const auto bytes = readWholeFile(path, why);
    if (!bytes) throw UsageError{option + " " + path + ": cannot be read (" + toUtf8(why) + ")"};
    std::vector<std::string> lines;
    size_t p = 0;
    // The <= lets the last line count when no newline ends the file. For "user \r\npw", 9 bytes
    // long, the first newline is at 6 and gives "user"; the next search finds none, so end becomes
    // 9 and gives "pw", and p = 10 ends the loop.
    while (p <= bytes->size()) {
        size_t end = std::min(bytes->find('\n', p), bytes->size());
        std::string line = bytes->substr(p, end - p);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t lead = line.find_first_not_of(" \t");
        line = lead == std::string::npos ? std::string() : line.substr(lead);
        // Blank lines are dropped, so the callers' first and second lines are the first and second
        // that hold text.
        if (!line.empty()) lines.push_back(line);
        p = end + 1;
    }
    return lines;
}

// next-working-day needs the calendar: the caller asks for it after the load.
std::optional<Date> reminderDate(const std::string& text) {
    if (text == "tomorrow") return Clock::today().addDays(1);
    if (text == "today") return Clock::today();
    if (text == "next-working-day") return std::nullopt;
    return dateArgument("--date", text);
}

// ---- libcurl ----------------------------------------------------------------------------------

// libcurl, loaded by the soname the build checked against the headers (cli/CMakeLists.txt).
struct Curl {
    // decltype takes only the type of each function and never evaluates the address, so these
    // lines create no link-time need for libcurl. The pointers stay null until load fills them.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_strerror) strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    void* handle = nullptr;

    // Empty when every function was found, else why not.
    std::string load() {
        if (handle) return {};
        handle = ::dlopen(ROTAMINT_CURL_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) return ::dlerror();
        // dlsym gives an untyped pointer, so the lambda casts it to the type of the member passed
        // in. That type is deduced as a reference, which has to be stripped before the cast.
        const auto find = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(handle, name));
            return f != nullptr;
        };
        // The || chain stops at the first name that is not found, and the members after it stay
        // null.
        if (!find(global_init, "curl_global_init") || !find(global_cleanup, "curl_global_cleanup") ||
            !find(easy_init, "curl_easy_init") || !find(easy_cleanup, "curl_easy_cleanup") ||
            !find(setopt, "curl_easy_setopt") || !find(perform, "curl_easy_perform") ||
            !find(getinfo, "curl_easy_getinfo") || !find(strerror, "curl_easy_strerror") ||
            !find(slist_append, "curl_slist_append") || !find(slist_free_all, "curl_slist_free_all"))
            return std::string("a function is missing from ") + ROTAMINT_CURL_SONAME;
        return {};
    }
};
Curl curl;

// Pairs libcurl's global set-up with its clean-up. It must be made after curl.load and outlive
// every CurlHandle, since its destructor ends the library's global state.
struct CurlGlobal {
    CurlGlobal() { curl.global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl.global_cleanup(); }
};

// Owns one transfer: the easy handle, its header and recipient lists, and the buffer libcurl
// writes error text into. libcurl holds the address of that buffer and a copy would free the same
// pointers twice, so it is passed by reference and stays where it was made.
struct CurlHandle {
    // Null when libcurl cannot start; postOnce and mailOnce test it before they set an option.
    CURL* h = curl.easy_init();
    curl_slist* headers = nullptr;
    curl_slist* rcpt = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~CurlHandle() {
        // libcurl does not copy these lists, so they are freed here, after the transfer, and not
        // right after setopt. A list never filled is null, which slist_free_all accepts.
        curl.slist_free_all(headers);
        curl.slist_free_all(rcpt);
        if (h) curl.easy_cleanup(h);
    }
};

// The result of one try. `transient` matters only when ok is false, and says that another try may
// succeed. The returns fill the fields by position, so their order must not change; `reply` is set
// by mailOnce alone.
struct Attempt {
    bool ok = false;
    bool transient = false;
    std::string why;  // never holds a secret
    bool reply = false;  // the server answered (an SMTP reply about this message, not the link)
};

// Reports every byte as taken, because libcurl treats a smaller count as a write error and fails
// the transfer. Without a write function it would print the server's answer to standard output.
size_t discardBody(char*, size_t size, size_t n, void*) { return size * n; }

struct Upload {
    std::string_view rest;
};
// Hands libcurl the next piece of the mail and moves the view past it. With 20000 bytes left and
// room for 16384, the calls return 16384, then 3616, then 0, which libcurl takes as the end of the
// message.
size_t readUpload(char* buffer, size_t size, size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const size_t k = std::min(size * n, u->rest.size());
    std::memcpy(buffer, u->rest.data(), k);
    u->rest.remove_prefix(k);
    return k;
}

// Sorts failures of the connection or the transfer, which may pass, from those that would come
// back the same, such as a refused certificate or login. Codes not listed count as final, so they
// get a single try.
bool transientCurlError(CURLcode c) {
    switch (c) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_SSL_CONNECT_ERROR:  // a handshake cut short; a refused certificate is its own code
            return true;
        default:
            return false;
    }
}

// libcurl's own words when they hold nothing of the secrets, else its general text.
std::string curlWhy(const CurlHandle& c, CURLcode code, const std::vector<std::string>& secrets) {
    std::string detail = c.error;
    for (const std::string& s : secrets)
        if (!s.empty() && detail.find(s) != std::string::npos) detail.clear();
    return detail.empty() ? curl.strerror(code) : detail;
}

// The URL's path and query: where a webhook keeps its token, so it must not reach a message.
std::string urlPath(const std::string& url) {
    const size_t scheme = url.find("://");
    // The search starts after "://" so that its two slashes are not taken for the path: with https
    // the mark is at 5 and the search begins at 8. The result keeps its leading character and is
    // empty for a bare host.
    const size_t slash = url.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string() : url.substr(slash);
}

void commonOptions(CurlHandle& c, const RemindArgs& a) {
    curl.setopt(c.h, CURLOPT_ERRORBUFFER, c.error);
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process.
    curl.setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    const auto ms = [](double s) { return static_cast<long>(s * 1000); };
    // The first limit covers the whole transfer, the second only the connection and never more
    // than ten seconds: a timeout of 30 gives 30000 and 10000 ms, one of 4 gives 4000 for both.
    curl.setopt(c.h, CURLOPT_TIMEOUT_MS, ms(a.timeout));
    curl.setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, ms(std::min(a.timeout, 10.0)));
    // Verification stays on (libcurl's default); a test or an office CA is trusted by name.
    if (!a.caFile.empty()) curl.setopt(c.h, CURLOPT_CAINFO, a.caFile.c_str());
}

Attempt postOnce(const RemindArgs& a, const Secrets& s, const ChatPayload& p) {
    CurlHandle c;
    if (!c.h) return {false, false, "libcurl could not start"};
    commonOptions(c, a);
    curl.setopt(c.h, CURLOPT_URL, s.webhook.c_str());
    // Other schemes are refused by libcurl itself, whatever the address says.
    curl.setopt(c.h, CURLOPT_PROTOCOLS_STR, "http,https");
    // No redirects: a webhook that moved would carry the message (and its token's answer) to a
    // place nobody chose.
    curl.setopt(c.h, CURLOPT_FOLLOWLOCATION, 0L);
    curl.setopt(c.h, CURLOPT_USERAGENT, "rotamint-cli");
    c.headers = curl.slist_append(c.headers, ("Content-Type: " + p.contentType).c_str());
    // A header name with nothing after the colon removes that header. libcurl could otherwise send
    // "Expect: 100-continue" with a larger body and wait for the server's go-ahead.
    c.headers = curl.slist_append(c.headers, "Expect:");
    curl.setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    // libcurl keeps only the pointer to the body, so p must live until perform returns. The size
    // is passed as well, so the body is not measured by looking for a zero byte.
    curl.setopt(c.h, CURLOPT_POSTFIELDS, p.body.data());
    curl.setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.body.size()));
    curl.setopt(c.h, CURLOPT_WRITEFUNCTION, discardBody);
    const CURLcode code = curl.perform(c.h);
    // Both the full address and its path are given as secrets, since libcurl's text may quote just
    // a part of the address.
    if (code != CURLE_OK) return {false, transientCurlError(code), curlWhy(c, code, {s.webhook, urlPath(s.webhook)})};
    long status = 0;
    curl.getinfo(c.h, CURLINFO_RESPONSE_CODE, &status);
    // perform also succeeds when the server answers with an error status, so the status decides.
    // As redirects are not followed, a 302 ends here as a failure too.
    if (status >= 200 && status <= 299) return {true, false, {}};
    return {false, transientHttpStatus(status), "HTTP " + std::to_string(status)};
}

Attempt mailOnce(const RemindArgs& a, const Secrets& s, const std::string& rcpt, const std::string& message) {
    CurlHandle c;
    if (!c.h) return {false, false, "libcurl could not start"};
    commonOptions(c, a);
    curl.setopt(c.h, CURLOPT_URL, a.mailUrl.c_str());
    curl.setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS whenever the server offers it; a password is never sent without it.
    curl.setopt(c.h, CURLOPT_USE_SSL, s.user.empty() ? static_cast<long>(CURLUSESSL_TRY) : static_cast<long>(CURLUSESSL_ALL));
    if (!s.user.empty()) {
        curl.setopt(c.h, CURLOPT_USERNAME, s.user.c_str());
        curl.setopt(c.h, CURLOPT_PASSWORD, s.password.c_str());
    }
    // SMTP writes its envelope addresses in angle brackets. These are what the server delivers by,
    // apart from the From and To lines inside the message.
    const std::string from = "<" + a.mailFrom + ">";
    curl.setopt(c.h, CURLOPT_MAIL_FROM, from.c_str());
    c.rcpt = curl.slist_append(c.rcpt, ("<" + rcpt + ">").c_str());
    curl.setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
    // A view on the caller's message, read from the start on every call, so a new try sends the
    // whole mail again. Both must live until perform returns.
    Upload upload{message};
    curl.setopt(c.h, CURLOPT_READFUNCTION, readUpload);
    curl.setopt(c.h, CURLOPT_READDATA, &upload);
    curl.setopt(c.h, CURLOPT_UPLOAD, 1L);
    curl.setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    const CURLcode code = curl.perform(c.h);
    if (code == CURLE_OK) return {true, false, {}};
    long reply = 0;
    curl.getinfo(c.h, CURLINFO_RESPONSE_CODE, &reply);
    const std::string why = curlWhy(c, code, {s.user, s.password});
    // From 400 up the server itself refused, and the reply number decides about another try. A
    // link that breaks after a good reply such as 250 falls through to the return below, where the
    // curl code decides.
    if (reply >= 400) return {false, transientSmtpReply(reply), "SMTP " + std::to_string(reply) + ": " + why, true};
    return {false, transientCurlError(code), why};
}

// ---- the run ----------------------------------------------------------------------------------

void checkAddressOption(const std::string& option, const std::string& address) {
    if (!isMailAddress(address))
        throw UsageError{option + ": not a plain mail address (write name@example.jp, without a name or brackets): " + address};
}

// The secrets, and the refusals of a set-up that would show or send them in the clear.
Secrets readSecrets(const RemindArgs& a) {
    Secrets s;
    if (!a.webhookFile.empty()) {
        const auto lines = secretLines("--webhook-file", a.webhookFile);
        if (lines.empty()) throw UsageError{"--webhook-file " + a.webhookFile + ": the file holds no address"};
        s.webhook = lines.front();
        const auto url = urlParts(s.webhook);
        if (!url || (url->scheme != "https" && url->scheme != "http"))
            throw UsageError{"--webhook-file " + a.webhookFile + ": the first line is not an http(s) address"};
        // Plain http passes only for a loopback host, where the address does not leave the
        // machine. The message names the host alone, because the path may hold the token.
        if (url->scheme == "http" && !loopbackHost(url->host))
            throw UsageError{"--webhook-file " + a.webhookFile + ": the webhook at " + url->host +
                             " is plain http, which would send its secret address in the clear: use https"};
    }
    if (!a.mailCredentials.empty()) {
        const auto lines = secretLines("--mail-credentials", a.mailCredentials);
        // Lines after the second are ignored. Both values are kept as text without surrounding
        // spaces, so a password cannot begin or end with one.
        if (lines.size() < 2)
            throw UsageError{"--mail-credentials " + a.mailCredentials + ": write the user on the first line and the password on the second"};
        s.user = lines[0];
        s.password = lines[1];
    }
    return s;
}

// Without --mail-url the other mail options are refused rather than ignored, except --mail-from,
// which then has no effect. With it, a sender and at least one source of recipients are required.
void checkMailOptions(const RemindArgs& a) {
    if (a.mailUrl.empty()) {
        if (!a.mailTo.empty() || !a.membersMail.empty() || !a.mailCredentials.empty())
            throw UsageError{"--mail-to, --members-mail and --mail-credentials need --mail-url smtp://HOST:PORT"};
        return;
    }
    const auto url = urlParts(a.mailUrl);
    if (!url || (url->scheme != "smtp" && url->scheme != "smtps"))
        throw UsageError{"--mail-url: write smtp://HOST:PORT or smtps://HOST:PORT"};
    if (url->hasUserInfo)
        throw UsageError{"--mail-url: no user or password in the address (they would show in the process list): use --mail-credentials FILE"};
    if (a.mailFrom.empty()) throw UsageError{"--mail-url needs --mail-from ADDR"};
    checkAddressOption("--mail-from", a.mailFrom);
    for (const std::string& to : a.mailTo) checkAddressOption("--mail-to", to);
    if (a.mailTo.empty() && a.membersMail.empty()) throw UsageError{"--mail-url needs --mail-to ADDR or --members-mail FILE.csv"};
}

std::string mailBytes(const RemindArgs& a, const Outgoing& o, const DayReminder& day, std::uint64_t salt) {
    MailHeaders h{a.mailFrom, {o.rcpt}, o.subject, mailDateHeader(std::time(nullptr)),
                  messageId(day.date, o.rcpt, salt, mailDomain(a.mailFrom))};
    return mimeMessage(h, o.text);
}

int runRemind(Context& ctx, const RemindArgs& a) {
    // Stays empty for next-working-day, which is worked out from the calendar after loadAll.
    const std::optional<Date> givenDate = reminderDate(a.date);
    const auto format = chatFormatNamed(a.format);
    if (!format) throw UsageError{"--format: slack, teams, googlechat or text"};
    if (a.attempts < 1 || a.attempts > 10) throw UsageError{"--retries: from 1 to 10 tries"};
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    if (!(a.retryDelay >= 0 && a.retryDelay <= 600)) throw UsageError{"--retry-delay: from 0 to 600 seconds"};
    if (!(a.timeout > 0 && a.timeout <= 600)) throw UsageError{"--timeout: more than 0 and at most 600 seconds"};
    checkMailOptions(a);
    if (a.webhookFile.empty() && a.mailUrl.empty() && !a.dryRun)
        throw UsageError{"nothing to send to: give --webhook-file FILE, --mail-url URL, or --dry-run"};
    const Secrets secrets = readSecrets(a);

    if (!ctx.loadAll()) return kFailure;
    const Date date = givenDate ? *givenDate : nextWorkingDay(*ctx.store, Clock::today());
    std::vector<int> groups;
    for (const std::string& g : a.groups) groups.push_back(groupArgument(ctx, g));
    DayReminder day;
    try {
        day = dayReminder(*ctx.store, date, groups);
    } catch (const UserError& e) {
        ctx.printText(*ctx.err, e.text());
        *ctx.err << "\nrotamint-cli: remind: nothing sent\n";
        return kFailure;
    }
    // A day without duties ends here with kOk, before any message is built or the state is
    // touched, so a daily run on a free day is no error.
    if (day.empty() && !a.always) {
        *ctx.out << "nothing on duty on ";
        ctx.printUtf8(*ctx.out, reminderDayText(day));
        *ctx.out << ": nothing sent\n";
        return kOk;
    }

    // What goes where.
    std::vector<Outgoing> outgoing;
    std::string groupsLabel;
    // Group values 2 and 5 give " groups 2,5", and no selection gives an empty text. As part of
    // the label it keeps runs for different groups apart in the state, so one does not count as
    // sent because of the other.
    for (const int g : groups) groupsLabel += (groupsLabel.empty() ? " groups " : ",") + std::to_string(g);
    if (!a.webhookFile.empty()) {
        Outgoing o;
        o.chat = true;
        o.payload = chatPayload(day, *format);
        // The file names the webhook without being it: two webhooks on one host stay apart.
        o.label = "chat " + std::filesystem::absolute(a.webhookFile).lexically_normal().string() + groupsLabel;
        o.shown = "chat webhook at " + shownHost(secrets.webhook);
        outgoing.push_back(std::move(o));
    } else if (a.dryRun && a.mailUrl.empty()) {
        Outgoing o;
        o.chat = true;
        o.payload = chatPayload(day, *format);
        o.shown = "the message (no --webhook-file)";
        outgoing.push_back(std::move(o));
    }
    const std::string mailHost = a.mailUrl.empty() ? std::string() : shownHost(a.mailUrl);
    for (const std::string& to : a.mailTo)
        outgoing.push_back({"mail " + to + groupsLabel, "mail to " + to + " via " + mailHost, false, {}, to,
                            reminderSubject(day), reminderText(day)});
    if (!a.membersMail.empty()) {
        std::string why;
        const auto csv = readWholeFile(a.membersMail, why);
        if (!csv) {
            *ctx.err << "rotamint-cli: remind: --members-mail " << a.membersMail << ": " << ctx.outputText(why) << "\n";
            return kFailure;
        }
        const MemberMail mail = readMemberMail(*ctx.store, *csv);
        for (const std::string& w : mail.warnings) {
            *ctx.err << "警告: " << a.membersMail << ": ";
            ctx.printUtf8(*ctx.err, w);
            *ctx.err << '\n';
        }
        for (const MemberDuties& m : dutiesByMember(*ctx.store, day)) {
            const auto it = mail.address.find(m.member);
            // A member without an address is only warned about: the others still get their mail,
            // and the exit code does not count it as a failure.
            if (it == mail.address.end()) {
                *ctx.err << "警告: " << a.membersMail << ": ";
                ctx.printUtf8(*ctx.err, m.name + " のアドレスがありません（このメンバーには送りません）");
                *ctx.err << '\n';
                continue;
            }
            outgoing.push_back({"member " + m.name + " " + it->second + groupsLabel, "mail to " + it->second + " via " + mailHost, false, {},
                                it->second, memberSubject(day), memberText(day, m)});
        }
    }

    // Held until the run ends: a second run on the same state waits here, then reads what this
    // one sent, so each message still goes once.
    std::optional<ReminderStateLock> stateLock;
    // The lock must be taken before the state is read below, otherwise two runs could both load it
    // before either records a message. A dry run writes nothing and takes no lock, but it does
    // read the state, to mark what was already sent.
    if (!a.state.empty() && !a.dryRun) {
        std::string error;
        stateLock = ReminderStateLock::take(a.state, std::chrono::minutes(10), error);
        if (!stateLock) {
            *ctx.err << "rotamint-cli: remind: --state " << error << ": nothing sent\n";
            return kFailure;
        }
    }
    ReminderState state;
    if (!a.state.empty()) {
        std::string error;
        if (!state.load(a.state, error)) {
            *ctx.err << "rotamint-cli: remind: --state " << error << ": nothing sent\n";
            return kFailure;
        }
    }

    // Returns before libcurl is loaded, so a preview works on a machine without it.
    if (a.dryRun) {
        for (const Outgoing& o : outgoing) {
            *ctx.out << "--- " << o.shown;
            if (!o.label.empty() && state.sent(day.date, o.label)) *ctx.out << " (already sent)";
            *ctx.out << " ---\n";
            if (o.chat) {
                *ctx.out << "Content-Type: " << o.payload.contentType << "\n\n";
                ctx.printUtf8(*ctx.out, o.payload.body);
            } else {
                ctx.printUtf8(*ctx.out, "Subject: " + o.subject + "\n\n" + o.text);
            }
            if (!o.payload.body.ends_with('\n') && o.chat) *ctx.out << '\n';
        }
        *ctx.out << "dry run: nothing sent\n";
        return kOk;
    }

    if (const std::string why = curl.load(); !why.empty()) {
        *ctx.err << "rotamint-cli: remind: libcurl (" << ROTAMINT_CURL_SONAME << ") cannot be loaded: " << why
                 << "; install libcurl4\n";
        return kFailure;
    }
    // Lives until runRemind returns, and so longer than the handles made in the loop.
    CurlGlobal global;
    RetryPolicy policy;
    policy.attempts = a.attempts;
    // Converted to whole milliseconds, so fractions of a second count: 0.25 becomes 250. By the
    // option help the wait doubles, so the defaults wait 5 and then 10 seconds between the three
    // tries.
    policy.firstDelay = std::chrono::milliseconds(static_cast<long>(a.retryDelay * 1000));
    std::random_device random;
    // One value for the whole run; the message ids of its mails differ through the recipient,
    // which messageId gets as well.
    const std::uint64_t salt = (std::uint64_t{random()} << 32) ^ random() ^ static_cast<std::uint64_t>(std::time(nullptr));
    int failed = 0;
    // Keeps the state file from growing without end: for 2026-03-02 the entries before 2026-01-01
    // go. The shortened state reaches the file with the next save, after a message was sent.
    state.forgetBefore(day.date.addDays(-60));
    // A mail server that stayed unreachable through every try is not tried again for each of the
    // mails after it: with a mail per member, that would take minutes to say the same.
    bool mailServerDown = false;
    for (const Outgoing& o : outgoing) {
        // Tested before mailServerDown, so a mail that went out in an earlier run is not counted
        // as failed.
        if (!a.state.empty() && state.sent(day.date, o.label)) {
            *ctx.out << "already sent: " << o.shown << '\n';
            continue;
        }
        if (!o.chat && mailServerDown) {
            ++failed;
            *ctx.err << "rotamint-cli: remind: " << o.shown << " not tried: the mail server failed above; not sent\n";
            continue;
        }
        // Built once, outside the retry loop, so each try carries the same Message-ID and date and
        // a mail that arrives twice can be recognized as one.
        const std::string message = o.chat ? std::string() : mailBytes(a, o, day, salt);
        Attempt last;
        int tries = 0;
        for (;;) {
            ++tries;
            last = o.chat ? postOnce(a, secrets, o.payload) : mailOnce(a, secrets, o.rcpt, message);
            // With three attempts and only transient failures, the loop sleeps after the first and
            // second try and leaves after the third without a further wait.
            if (last.ok || !last.transient || tries >= policy.attempts) break;
            std::this_thread::sleep_for(policy.delayBefore(tries + 1));
        }
        if (!last.ok) {
            ++failed;
            // Only a lost or missing connection marks the server as down. A reply from it, even a
            // temporary refusal, may concern this recipient alone, so the next mails are still
            // tried.
            if (!o.chat && last.transient && !last.reply) mailServerDown = true;
            *ctx.err << "rotamint-cli: remind: " << o.shown << " failed after " << tries << (tries == 1 ? " try: " : " tries: ")
                     << last.why << "; not sent\n";
            continue;
        }
        *ctx.out << "sent: " << o.shown << '\n';
        if (a.state.empty()) continue;
        // Recorded at once: a run killed at the next message keeps this one as sent.
        state.record(day.date, o.label, Clock::now());
        // Ends the run at the first failed save: more messages would go out with no record, and a
        // later run would send them again.
        if (std::string error; !state.save(a.state, error)) {
            *ctx.err << "rotamint-cli: remind: --state " << error << ": the messages sent so far may go again\n";
            return kFailure;
        }
    }
    // One failed recipient does not stop the others, but it makes the run fail. With a state,
    // running it again sends only what is still missing.
    return failed == 0 ? kOk : kFailure;
}

}  // namespace

// The defaults in RemindArgs are the option defaults, since CLI11 writes only the fields whose
// options are given. The shared pointer keeps those fields alive through parsing and for the later
// run.
void addRemindCommand(CLI::App& app, CommandSlot& command) {
    auto a = std::make_shared<RemindArgs>();
    auto* c = app.add_subcommand("remind", "post the duties of a day (tomorrow) to a chat webhook and mail them, once each");
    c->add_option("GROUP", a->groups, kGroupHelp + std::string(" (default: every group)"));
    c->add_option("--date", a->date, "tomorrow (the default), today, next-working-day (the calendar's next day that is no holiday) or YYYY-MM-DD");
    c->add_option("--webhook-file", a->webhookFile, "a file whose first line is the incoming webhook's address (a secret)");
    c->add_option("--format", a->format, "slack (also Mattermost, Rocket.Chat), teams, googlechat or text")->capture_default_str();
    c->add_option("--ca-file", a->caFile, "trust the certificates of this CA file (PEM) instead of the system's");
    c->add_option("--mail-url", a->mailUrl, "smtp://HOST:PORT (STARTTLS when offered) or smtps://HOST:PORT");
    c->add_option("--mail-from", a->mailFrom, "the sender's address");
    // Takes one or more addresses after a single --mail-to; each becomes its own Outgoing, so
    // recipients do not see one another.
    c->add_option("--mail-to", a->mailTo, "addresses that get the whole message, one mail each")->expected(1, -1);
    c->add_option("--members-mail", a->membersMail, "CSV of name,address: mails each member on duty their own duties");
    c->add_option("--mail-credentials", a->mailCredentials, "a file with the SMTP user on line 1 and the password on line 2");
    c->add_option("--state", a->state, "remembers what was sent for which day, so each message goes once");
    c->add_flag("--dry-run", a->dryRun, "print the messages and where they would go; send nothing");
    c->add_flag("--always", a->always, "send also when nothing is on duty");
    c->add_option("--retries", a->attempts, "tries per message (1 to 10)")->capture_default_str();
    c->add_option("--retry-delay", a->retryDelay, "seconds before the second try, doubled for each later one")->capture_default_str();
    c->add_option("--timeout", a->timeout, "seconds one try may take")->capture_default_str();
    c->footer(
        "Examples:\n"
        "  rotamint-cli remind --dry-run --webhook-file ~/.config/rotamint/webhook\n"
        "  rotamint-cli remind 掃除当番 --date next-working-day --webhook-file /etc/rotamint/webhook \\\n"
        "      --mail-url smtp://mail.example.jp:587 --mail-from toban@example.jp --members-mail members.csv \\\n"
        "      --mail-credentials /etc/rotamint/mail-credentials --state /var/lib/rotamint-remind/state.json\n"
        "Secrets (the webhook's address, the SMTP password) are read from files only and never printed.");
    // Parsing only stores the function. The caller runs it later with a context, and `command`
    // must still exist when this callback fires.
    c->callback([&command, a] { command = [a](Context& ctx) { return runRemind(ctx, *a); }; });
}

}  // namespace rotamint::cli
