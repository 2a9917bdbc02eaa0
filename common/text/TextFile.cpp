#include "text/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <cstdio>

#include "text/Codec.h"

namespace rotamint {
namespace {

// Closes a descriptor on every path out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::int64_t mtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// A read failure in words a user can act on, then the system's own text.
std::string readFailure(int err, const std::filesystem::path& path) {
    std::string why;
    std::error_code ec;
    if (err == ENOENT || err == ENOTDIR) {
        const auto dir = path.parent_path();
        why = !dir.empty() && !std::filesystem::is_directory(dir, ec) ? sj("データフォルダがありません")
                                                                      : sj("ファイルがありません");
    } else if (err == EACCES || err == EPERM) {
        why = sj("読み取りの権限がありません");
    } else if (err == EISDIR) {
        why = sj("ファイルではなくフォルダです");
    } else {
        why = sj("読み取りに失敗しました");
    }
    return why + " (" + std::strerror(err) + ")";
}


SaveStepHook gSaveStepHook = nullptr;

// Creates a temporary of `target` in dir exclusively; the descriptor, or -1 with errno set.
int createTemporary(const FolderHandle& dir, std::string_view target, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryNameFor(target);
        const int fd = dir.openFile(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool validUtf8WithMultibyte(std::string_view s) {
    bool multibyte = false;
    for (size_t i = 0; i < s.size();) {
        // Plain ASCII, eight bytes at a time: a Shift_JIS file fails at its first other byte,
        // so this is where an ASCII-only file spends its time.
        if (i + 8 <= s.size()) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c >= 0xE0 && c <= 0xEF) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        multibyte = multibyte || n > 0;
        i += n + 1;
    }
    return multibyte;
}

// The CRs of the text, eight bytes at a step (std::count goes a byte at a time here): after xor
// with CR a byte is 0 exactly where a CR stood, and a byte's high bit of ((x & 7F) + 7F) | x is
// clear exactly where the byte is 0, with no carry into the next byte.
size_t countCarriageReturns(std::string_view text) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull, kCr = 0x0D0D0D0D0D0D0D0Dull;
    size_t n = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const uint64_t x = w ^ kCr;
        // One bit per byte that is not a CR, summed by a multiply into the top byte (a call to
        // popcount costs more without the machine's instruction).
        n += 8 - static_cast<size_t>((((((x & kLow7) + kLow7) | x) & kHigh) >> 7) * 0x0101010101010101ull >> 56);
    }
    for (; i < text.size(); ++i) n += text[i] == '\r';
    return n;
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view bytes) {
    const size_t eof = std::min(bytes.find('\x1A'), bytes.size());
    std::vector<std::string_view> lines;
    // The exact number of lines, so that the vector is never moved as it fills.
    lines.reserve(countCarriageReturns(bytes.substr(0, eof)) + 1);
    forEachLine(bytes, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::uint64_t contentHash(std::string_view bytes) {
    // A change detector, not a defence against someone forging a collision: eight bytes at a
    // time, each word mixed in by a multiply and a rotation, the length last.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = std::rotl((h ^ w) * kMul, 29);
    }
    std::uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = std::rotl((h ^ tail) * kMul, 29);
    return (h ^ bytes.size()) * kMul;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error, FileStamp* stamp) {
    if (stamp) *stamp = FileStamp{.taken = true, .path = path};
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        const int err = errno;
        if (stamp) stamp->exists = err != ENOENT && err != ENOTDIR;
        error = readFailure(err, path);
        return std::nullopt;
    }
    if (stamp) stamp->exists = true;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        error = readFailure(errno, path);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = readFailure(EISDIR, path);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = sj("通常のファイルではありません（デバイスやパイプは読みません）");
        return std::nullopt;
    }
    const std::string tooBig = sj("ファイルが大きすぎます（64 MiB を超えています）");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxDataFileBytes) {
        error = tooBig;
        return std::nullopt;
    }
    // Read straight into the text, sized by the file; a file that grows while it is read, or
    // reports no size (as some system files do), grows the text by blocks.
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t filled = 0;
    char block[4096];
    for (;;) {
        // Past the size, a block at a time (which is also how the end is found).
        const bool inside = filled < data.size();
        const ssize_t n = inside ? ::read(f.fd, data.data() + filled, data.size() - filled) : ::read(f.fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = readFailure(errno, path);
            return std::nullopt;
        }
        if (n == 0) break;
        if (!inside) data.append(block, static_cast<size_t>(n));
        filled += static_cast<size_t>(n);
        if (filled > kMaxDataFileBytes) {
            error = tooBig;
            return std::nullopt;
        }
    }
    data.resize(filled);
    if (stamp) {
        stamp->size = data.size();
        stamp->mtimeNs = mtimeNs(st);
        stamp->hash = contentHash(data);
    }
    return data;
}

bool changedSince(const FileStamp& stamp, const std::filesystem::path& path) {
    if (!stamp.taken || stamp.path != path) return false;
    // A vanished folder is no one's edit of the file: the save itself fails and says so.
    std::error_code ec;
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec)) return false;
    FileStamp now;
    std::string error;
    const auto bytes = readWholeFile(path, error, &now);
    if (!bytes) return now.exists || stamp.exists;
    return !stamp.exists || now.size != stamp.size || now.hash != stamp.hash;
}

std::vector<std::string> formatNotes(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size()));
    std::vector<std::string> notes;
    // A lone LF among CR LF lines is kept inside its line and written back as it was; a file
    // without any CR but with an LF is a wrong editor setting, and reads as one line.
    if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos)
        notes.push_back(sj("改行が LF だけです（CR LF ではありません）: ファイル全体が 1 行として読まれました"));
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || validUtf8WithMultibyte(bytes))
        notes.push_back(sj("UTF-8 で書かれているようです（Shift_JIS ではありません）: 文字が正しく読めません"));
    return notes;
}

std::filesystem::path writeTarget(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    std::error_code ec;
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(p, ec); ++hop) {
        const auto link = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

void setSaveStepHook(SaveStepHook hook) { gSaveStepHook = hook; }

void saveStep(const char* step) {
    if (gSaveStepHook) gSaveStepHook(step);
}

AtomicWrite::~AtomicWrite() {
    if (!tempName_.empty() && !keep_) dir_.remove(tempName_);
}

bool AtomicWrite::prepare(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    const auto real = writeTarget(target);
    FolderHandle dir(real.has_parent_path() ? real.parent_path() : std::filesystem::path("."));
    if (!dir.ok()) {
        error = std::strerror(dir.error());
        return false;
    }
    if (!prepareIn(dir, real.filename().string(), bytes, error)) return false;
    target_ = real;
    stamp_.path = target;
    return true;
}

bool AtomicWrite::prepareIn(const FolderHandle& dir, std::string_view name, std::string_view bytes, std::string& error) {
    if (!isBareName(name)) {
        error = std::strerror(EINVAL);
        return false;
    }
    dir_ = dir.duplicate();
    if (!dir_.ok()) {
        error = std::strerror(dir_.error());
        return false;
    }
    targetName_ = std::string(name);
    target_ = dir.path() / targetName_;
    // A folder where the file should be makes the rename fail: found now, before anything of a
    // save that writes several files is replaced.
    struct stat old {};
    const bool exists = dir_.stat(targetName_, old);
    if (exists && S_ISDIR(old.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    Fd f{createTemporary(dir_, targetName_, tempName_)};
    if (f.fd < 0) {
        tempName_.clear();
        error = std::strerror(errno);
        return false;
    }
    saveStep("create temporary");
    // The new file takes the mode of the one it replaces (others on a shared folder must keep
    // reading it) and, as far as the system lets this user, its owner and group. A new file
    // gets the usual 0666 under the umask. A link in its place is no file to take them from.
    mode_t mode = 0;
    if (exists && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
        if (::fchown(f.fd, old.st_uid, old.st_gid) != 0 && ::fchown(f.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not allowed: the file belongs to whoever saves it, as any editor's save would.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(f.fd, mode) != 0) {
        // Some shared file systems refuse chmod but give the right mode anyway.
        const int err = errno;
        struct stat now {};
        if (::fstat(f.fd, &now) != 0 || (now.st_mode & 07777) != mode) {
            error = std::strerror(err);
            return false;
        }
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(f.fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
        saveStep("write temporary");
    }
    if (::fsync(f.fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    saveStep("flush temporary");
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    saveStep("close temporary");
    stamp_ = FileStamp{.taken = true, .path = target_, .exists = true, .size = bytes.size(), .hash = contentHash(bytes)};
    return true;
}

bool AtomicWrite::commit(std::string& error) {
    if (!dir_.rename(tempName_, targetName_)) {
        error = std::strerror(errno);
        return false;
    }
    tempName_.clear();
    saveStep("rename");
    struct stat st {};
    if (dir_.stat(targetName_, st)) stamp_.mtimeNs = mtimeNs(st);
    // The rename is done; flushing the folder makes it survive a power loss. Some file systems
    // cannot flush a folder at all, which must not turn a finished save into a failure.
    dir_.sync();
    saveStep("flush folder");
    return true;
}

bool syncFolder(const std::filesystem::path& dir, std::string& error) {
    Fd f{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (f.fd < 0 || ::fsync(f.fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<std::string> readEntry(const FolderHandle& dir, std::string_view name, std::uintmax_t maxBytes, int& err) {
    Fd f{dir.openFile(name, O_RDONLY | O_NONBLOCK)};
    if (f.fd < 0) {
        err = errno;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        err = errno;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        err = EFBIG;
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        if (data.size() > maxBytes) {
            err = EFBIG;
            return std::nullopt;
        }
    }
    return data;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         FileStamp* stamp) {
    AtomicWrite w;
    if (!w.prepare(target, bytes, error) || !w.commit(error)) return false;
    if (stamp) *stamp = w.stamp();
    return true;
}

}  // namespace rotamint
