/*
 * Builds temporary file names that carry a host tag, a process id and random digits, and reads the
 * same fields back out of a folder's listing. Builder and parser must agree on the form: a name
 * the parser refuses is never swept. The sweep parses each name, matches its target against the
 * given list, then uses file age, host tag and process id to decide on removal.
 */
#include "text/TemporaryFiles.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <random>

namespace rotamint {
namespace {

constexpr std::string_view kBase62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kTempMark = ".~rotamint.";
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kRandomDigits = 6;

int base62Digit(char c) {
    const size_t k = kBase62.find(c);
    return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

// Signal 0 delivers nothing and only probes the process. ESRCH alone counts as gone, since EPERM
// means it exists under another user. Zero and negative ids are refused first because kill would
// take them as process groups.
bool writerGone(long pid) {
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::uint32_t thisHostTag() {
    static const std::uint32_t tag = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
        std::uint32_t h = 2166136261u;  // FNV-1a
        for (const char* c = host; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
        return h;
    }();
    return tag;
}

std::string temporaryNameFor(std::string_view target) {
    // One generator per thread, so no lock is needed. Names are not guaranteed unique:
    // createTemporary opens with O_EXCL and draws again on a clash.
    thread_local std::minstd_rand random{std::random_device{}()};
    char host[9];
    std::snprintf(host, sizeof host, "%08x", thisHostTag());
    std::string name(target);
    name += kTempMark;
    name += host;
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    for (size_t k = 0; k < kRandomDigits; ++k) name += kBase62[random() % 62];
    name += kTempEnd;
    return name;
}

// The returned target is a view into name, so name must outlive the result.
std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
    // The last mark counts, so a target that itself contains the mark still parses.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0 || !name.ends_with(kTempEnd)) return std::nullopt;
    std::string_view rest = name.substr(mark + kTempMark.size());
    rest.remove_suffix(kTempEnd.size());
    // HHHHHHHH.PID.RRRRRR
    if (rest.size() < 8 + 1 + 1 + 1 + kRandomDigits || rest[8] != '.') return std::nullopt;
    TemporaryName t{name.substr(0, mark)};
    const auto host = rest.substr(0, 8);
    if (std::from_chars(host.data(), host.data() + 8, t.host, 16).ptr != host.data() + 8) return std::nullopt;
    // from_chars also takes capitals, but the builder writes lowercase hex only.
    for (const char c : host)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return std::nullopt;
    rest.remove_prefix(9);
    const size_t dot = rest.find('.');
    // With "4711.Ab3xY9" left, dot is 4 and 11 - 4 - 1 gives the six random digits.
    if (dot == std::string_view::npos || dot == 0 || dot > 10 || rest.size() - dot - 1 != kRandomDigits) return std::nullopt;
    for (size_t k = 0; k < dot; ++k)
        if (rest[k] < '0' || rest[k] > '9') return std::nullopt;
    // A leading zero is refused because to_string never writes one for a process id.
    if (rest[0] == '0' || std::from_chars(rest.data(), rest.data() + dot, t.pid).ptr != rest.data() + dot) return std::nullopt;
    for (const char c : rest.substr(dot + 1))
        if (base62Digit(c) < 0) return std::nullopt;
    return t;
}

bool isTemporaryOf(std::string_view name, std::string_view target) {
    const auto t = parseTemporaryName(name);
    return t && t->target == target;
}

bool isLegacyTemporaryOf(std::string_view name, std::string_view base) {
    // For base "toban.txt" (9 characters) only a 16-character name passes; checking the length
    // first keeps the index in range.
    if (name.size() != base.size() + 7 || !name.starts_with(base) || name[base.size()] != '.') return false;
    for (size_t i = base.size() + 1; i < name.size(); ++i)
        if (base62Digit(name[i]) < 0) return false;
    return true;
}

void sweepStaleTemporaries(const FolderHandle& dir, std::span<const std::string_view> targets, std::chrono::seconds minAge) {
    if (!dir.ok()) return;
    const auto now = std::chrono::system_clock::now();
    for (const std::string& name : dir.names()) {
        const auto t = parseTemporaryName(name);
        if (!t || std::find(targets.begin(), targets.end(), t->target) == targets.end()) continue;
        struct stat st {};
        if (!dir.stat(name, st) || !S_ISREG(st.st_mode)) continue;
        const auto written = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        const auto age = now - written;
        // With minAge at one hour, a five-minute-old file goes only if this host wrote it and its
        // process is gone; another host's stays until the hour has passed. A modification time in
        // the future gives a negative age and keeps the file.
        const bool stale = age > minAge || (age > std::chrono::minutes(1) && t->host == thisHostTag() && writerGone(t->pid));
        if (stale) dir.remove(name);
    }
}

}  // namespace rotamint
