/*
 * Reads whole files, splits them into lines and replaces files in one step. A write has two
 * stages, so that a caller can prepare several files before committing any. AtomicWrite owns its
 * temporary file through temp_: while that is not empty, the destructor deletes the file, and a
 * successful commit clears it.
 */
#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rotamint {

// The lines are views into bytes and are valid only as long as that buffer. Two CRs in a row give
// an empty line, but a line end at the very end adds none.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    const size_t eof = std::min(bytes.find('\x1A'), bytes.size());
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(eof), '\r')) + 1);
    size_t p = 0;
    while (p < eof) {
        const size_t cr = bytes.find('\r', p);
        // find returns npos when no CR is left, and a CR may also lie beyond the end mark; the
        // minimum handles both.
        const size_t end = std::min(cr, eof);
        lines.push_back(bytes.substr(p, end - p));
        p = end;
        if (p < eof && bytes[p] == '\r') {
            ++p;
            if (p < eof && bytes[p] == '\n') ++p;
        }
    }
    return lines;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // Opening a directory read-only can succeed on POSIX systems, so it is turned away before the
    // open.
    if (std::filesystem::is_directory(path, ec)) {
        error = std::strerror(EISDIR);
        return std::nullopt;
    }
    // Read in large blocks into a buffer of the file's size: a byte-by-byte copy cost more than the
    // parse of the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string data;
    // The size is only a hint for the buffer. The loop reads until read returns 0, so a file that
    // has grown meanwhile is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Taken before close, which may overwrite errno.
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

AtomicWrite::~AtomicWrite() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicWrite::prepare(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    target_ = target;
    // The temporary name extends the target's own path and so stays in the same directory, because
    // rename cannot cross file systems.
    std::string pattern = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Recorded at once, so that the destructor cleans up after any later failure in this method.
    temp_ = pattern;
    // Keep the permissions of an existing target; a new file gets the usual 0644 under the umask.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The umask can be read only by setting it, so it is put back immediately. Without the
        // fchmod the file would keep the owner-only mode that mkstemp gives it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        // write may accept fewer bytes than asked, so the loop goes on with the rest.
        p += w;
        left -= static_cast<size_t>(w);
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved because close follows and may change errno. close runs even when the flush failed, so
    // the descriptor is not leaked.
    const int syncErrno = errno;
    if (::close(fd) != 0 || !synced) {
        error = std::strerror(synced ? errno : syncErrno);
        return false;
    }
    return true;
}

// Needs a successful prepare. If the rename fails, temp_ stays set and the destructor removes the
// temporary file.
bool AtomicWrite::commit(std::string& error) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    temp_.clear();
    return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    AtomicWrite w;
    // commit runs only if prepare succeeded; on failure, leaving the function destroys w and with
    // it any temporary file.
    return w.prepare(target, bytes, error) && w.commit(error);
}

}  // namespace rotamint
