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

std::string tooBigText() { return sj("ファイルが大きすぎます（64 MiB を超えています）"); }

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

namespace {
// A change detector, not a defence against someone forging a collision: eight bytes at a time,
// each word mixed in by a multiply and a rotation, the last (partial) word and the length last.
// Its value is written into save.commit, which every later build must still read: keep it.
constexpr std::uint64_t kHashMul = 0x9E3779B97F4A7C15ull;
inline std::uint64_t mixWord(std::uint64_t h, std::uint64_t w) { return std::rotl((h ^ w) * kHashMul, 29); }
}  // namespace

void ContentHasher::add(std::string_view bytes) {
    size_ += bytes.size();
    size_t i = 0;
    if (tailSize_ > 0) {
        const size_t n = std::min(bytes.size(), 8 - tailSize_);
        std::memcpy(tail_ + tailSize_, bytes.data(), n);
        tailSize_ += n;
        i = n;
        if (tailSize_ < 8) return;
        std::uint64_t w;
        std::memcpy(&w, tail_, 8);
        h_ = mixWord(h_, w);
        tailSize_ = 0;
    }
    std::uint64_t h = h_;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = mixWord(h, w);
    }
    h_ = h;
    tailSize_ = bytes.size() - i;
    if (tailSize_) std::memcpy(tail_, bytes.data() + i, tailSize_);
}

std::uint64_t ContentHasher::value() const {
    std::uint64_t tail = 0;
    if (tailSize_) std::memcpy(&tail, tail_, tailSize_);
    return (mixWord(h_, tail) ^ size_) * kHashMul;
}

std::uint64_t contentHash(std::string_view bytes) {
    ContentHasher h;
    h.add(bytes);
    return h.value();
}

void FormatScan::add(std::string_view bytes) {
    for (size_t k = 0; size_ + k < 3 && k < bytes.size(); ++k) head_[size_ + k] = bytes[k];
    size_ += bytes.size();
    if (!cr_) cr_ = bytes.find('\r') != std::string_view::npos;
    // An LF matters only in a file without any CR.
    if (!cr_ && !lf_) lf_ = bytes.find('\n') != std::string_view::npos;
    if (notUtf8_) return;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (due_ > 0) {
            if ((c & 0xC0) != 0x80) {
                notUtf8_ = true;
                return;
            }
            --due_;
            ++i;
            continue;
        }
        // Plain ASCII, 32 or eight bytes at a time: a Shift_JIS file fails at its first other
        // byte, so this is where an ASCII-only file (a calendar) spends its time.
        if (i + 32 <= bytes.size()) {
            std::uint64_t w[4];
            std::memcpy(w, bytes.data() + i, 32);
            if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= bytes.size()) {
            std::uint64_t w;
            std::memcpy(&w, bytes.data() + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (c < 0x80) due_ = 0;
        else if (c >= 0xC2 && c <= 0xDF) due_ = 1;
        else if (c >= 0xE0 && c <= 0xEF) due_ = 2;
        else if (c >= 0xF0 && c <= 0xF4) due_ = 3;
        else {
            notUtf8_ = true;
            return;
        }
        multibyte_ = multibyte_ || due_ > 0;
        ++i;
    }
}

std::vector<std::string> FormatScan::notes() const {
    std::vector<std::string> notes;
    // A lone LF among CR LF lines is kept inside its line and written back as it was; a file
    // without any CR but with an LF is a wrong editor setting, and reads as one line.
    if (!cr_ && lf_)
        notes.push_back(sj("改行が LF だけです（CR LF ではありません）: ファイル全体が 1 行として読まれました"));
    const bool bom = size_ >= 3 && std::string_view(head_, 3) == "\xEF\xBB\xBF";
    if (bom || (!notUtf8_ && due_ == 0 && multibyte_))
        notes.push_back(sj("UTF-8 で書かれているようです（Shift_JIS ではありません）: 文字が正しく読めません"));
    return notes;
}

namespace {

// Opens a data file as readWholeFile reads it: a regular file of at most kMaxDataFileBytes,
// never blocking on a FIFO. The descriptor, or -1 with a description in error.
int openDataFile(const std::filesystem::path& path, std::string& error, FileStamp* stamp, struct stat& st) {
    if (stamp) *stamp = FileStamp{.taken = true, .path = path};
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        const int err = errno;
        if (stamp) stamp->exists = err != ENOENT && err != ENOTDIR;
        error = readFailure(err, path);
        return -1;
    }
    if (stamp) stamp->exists = true;
    if (::fstat(f.fd, &st) != 0) {
        error = readFailure(errno, path);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        error = readFailure(EISDIR, path);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = sj("通常のファイルではありません（デバイスやパイプは読みません）");
        return -1;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxDataFileBytes) {
        error = tooBigText();
        return -1;
    }
    const int fd = f.fd;
    f.fd = -1;
    return fd;
}

// The buffer of the last PieceLines of this thread, kept for the next: the four files of a
// load (and the next load) read through the same pages instead of fresh ones each.
thread_local std::unique_ptr<char[]> tSparePiece;

}  // namespace

PieceLines::PieceLines(size_t pieceBytes) : cap_(std::max<size_t>(pieceBytes, 1)) {
    if (cap_ == kPieceBytes && tSparePiece) buf_ = std::move(tSparePiece);
    // Not zero-filled: only bytes read into it are ever looked at.
    else buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

PieceLines::~PieceLines() {
    if (fd_ >= 0) ::close(fd_);
    if (cap_ == kPieceBytes && !tSparePiece) tSparePiece = std::move(buf_);
}

bool PieceLines::open(const std::filesystem::path& path, std::string& error, FileStamp* stamp, bool hash) {
    hashing_ = hash;
    struct stat st {};
    fd_ = openDataFile(path, error, stamp, st);
    if (fd_ < 0) {
        final_ = eof_ = true;
        return false;
    }
    path_ = path;
    stamp_ = stamp;
    mtimeNs_ = mtimeNs(st);
    statSize_ = static_cast<std::uintmax_t>(st.st_size);
    return true;
}

bool PieceLines::readPiece() {
    // Read into the room after end_, whatever the lines may use of it.
    for (;;) {
        const ssize_t n = ::read(fd_, buf_.get() + end_, cap_ - end_);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = readFailure(errno, path_);
            final_ = eof_ = true;
            return false;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        const std::string_view piece(buf_.get() + end_, static_cast<size_t>(n));
        if (hashing_) hash_.add(piece);
        size_ += piece.size();
        if (size_ > kMaxDataFileBytes) {
            error_ = tooBigText();
            final_ = eof_ = true;
            return false;
        }
        if (final_) return true;  // after the end mark: only the hash and the size count
        const size_t mark = piece.find('\x1A');
        const std::string_view text = piece.substr(0, mark);
        format_.add(text);
        end_ += text.size();
        if (mark != std::string_view::npos) {
            markAt_ = size_ - piece.size() + mark;
            final_ = true;
        }
        return true;
    }
}

bool PieceLines::refill() {
    if (final_) return false;
    if (p_ > 0) {
        std::memmove(buf_.get(), buf_.get() + p_, end_ - p_);
        end_ -= p_;
        p_ = 0;
    }
    if (end_ == cap_) {
        // A line longer than the buffer: twice the room, the line moved along.
        auto bigger = std::make_unique_for_overwrite<char[]>(cap_ * 2);
        std::memcpy(bigger.get(), buf_.get(), end_);
        if (cap_ == kPieceBytes && !tSparePiece) tSparePiece = std::move(buf_);
        buf_ = std::move(bigger);
        cap_ *= 2;
    }
    if (!readPiece()) {
        final_ = true;
        return false;
    }
    return true;
}

size_t PieceLines::lineEndAfterRefill() {
    for (;;) {
        const size_t cr = nextCarriageReturn(std::string_view(buf_.get(), end_), p_);
        // A CR at the very end may have its LF in the next piece.
        if (cr != std::string_view::npos && (cr + 1 < end_ || final_)) return cr;
        if (cr == std::string_view::npos && final_) return end_;
        refill();
    }
}

bool PieceLines::moreAfterRefill() {
    while (p_ == end_)
        if (!refill()) return false;
    return true;
}

bool PieceLines::holdAtLeast(size_t n) {
    while (end_ - p_ < n)
        if (!refill()) return false;
    return true;
}

bool PieceLines::finish(std::string& error) {
    if (fd_ < 0) {
        error = error_;
        return false;
    }
    // The lines left count the CRs before the end mark; then the bytes after it.
    while (more()) next();
    p_ = end_ = 0;
    while (!eof_) readPiece(), end_ = 0;
    ::close(fd_);
    fd_ = -1;
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    if (stamp_) {
        stamp_->size = size_;
        stamp_->mtimeNs = mtimeNs_;
        stamp_->hash = hashing_ ? hash_.value() : 0;
        stamp_->hashed = hashing_;
    }
    return true;
}

void releasePieceBuffer() { tSparePiece.reset(); }

bool takeStamp(const std::filesystem::path& path, FileStamp& stamp) {
    std::string error;
    struct stat st {};
    Fd f{openDataFile(path, error, &stamp, st)};
    if (f.fd < 0) return false;
    // Only the hash is wanted: the bytes go through the thread's piece buffer, never held whole.
    std::unique_ptr<char[]> buf = tSparePiece ? std::move(tSparePiece) : std::make_unique_for_overwrite<char[]>(PieceLines::kPieceBytes);
    ContentHasher hash;
    std::uintmax_t size = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(f.fd, buf.get(), PieceLines::kPieceBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash.add(std::string_view(buf.get(), static_cast<size_t>(n)));
        size += static_cast<std::uintmax_t>(n);
        if (size > kMaxDataFileBytes) {
            ok = false;
            break;
        }
    }
    if (!tSparePiece) tSparePiece = std::move(buf);
    if (!ok) return false;
    stamp.size = size;
    stamp.mtimeNs = mtimeNs(st);
    stamp.hash = hash.value();
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error, FileStamp* stamp) {
    struct stat st {};
    Fd f{openDataFile(path, error, stamp, st)};
    if (f.fd < 0) return std::nullopt;
    const std::string tooBig = tooBigText();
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
    if (!takeStamp(path, now)) return now.exists || stamp.exists;
    return !stamp.exists || !stamp.hashed || now.size != stamp.size || now.hash != stamp.hash;
}

std::vector<std::string> formatNotes(std::string_view bytes) {
    FormatScan scan;
    scan.add(bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size())));
    return scan.notes();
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
    return prepare(target, [bytes](const PieceSink& put) { put(bytes); }, error);
}

bool AtomicWrite::prepareIn(const FolderHandle& dir, std::string_view name, std::string_view bytes, std::string& error) {
    return prepareIn(dir, name, [bytes](const PieceSink& put) { put(bytes); }, error);
}

bool AtomicWrite::prepare(const std::filesystem::path& target, const TextPieces& bytes, std::string& error) {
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

bool AtomicWrite::prepareIn(const FolderHandle& dir, std::string_view name, const TextPieces& text, std::string& error) {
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
    // The pieces go out as they come and are hashed while they are at hand; after a failed
    // write the rest is made but not written.
    ContentHasher hash;
    std::uintmax_t size = 0;
    bool written = true;
    text([&](std::string_view piece) {
        if (!written) return;
        hash.add(piece);
        size += piece.size();
        const char* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            const ssize_t w = ::write(f.fd, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                error = std::strerror(errno);
                written = false;
                return;
            }
            p += w;
            left -= static_cast<size_t>(w);
            saveStep("write temporary");
        }
    });
    if (!written) return false;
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
    stamp_ = FileStamp{.taken = true, .path = target_, .exists = true, .size = size, .hash = hash.value()};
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
    return writeFileAtomically(target, [bytes](const PieceSink& put) { put(bytes); }, error, stamp);
}

bool writeFileAtomically(const std::filesystem::path& target, const TextPieces& bytes, std::string& error,
                         FileStamp* stamp) {
    AtomicWrite w;
    if (!w.prepare(target, bytes, error) || !w.commit(error)) return false;
    if (stamp) *stamp = w.stamp();
    return true;
}

}  // namespace rotamint
