/*
 * Opens a folder as a descriptor and runs the file operations relative to it. Each operation on a
 * name checks it first with refuseName, which sets errno as a system call would, so callers handle
 * both failures alike. A handle without an open folder holds -1, with which the calls fail rather
 * than fall back to the current folder. The descriptor has one owner: moving passes it on, and the
 * destructor closes it.
 */
#include "text/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace rotamint {

bool isBareName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

FolderHandle::FolderHandle(const std::filesystem::path& dir) : path_(dir) {
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), error_(o.error_), path_(std::move(o.path_)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        error_ = o.error_;
        path_ = std::move(o.path_);
    }
    return *this;
}

FolderHandle FolderHandle::duplicate() const {
    FolderHandle h;
    h.path_ = path_;
    // The path is copied before this call so that nothing comes between it and the reading of
    // errno. A handle with no open folder passes on its own error_.
    h.fd_ = fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    h.error_ = h.fd_ < 0 ? (fd_ >= 0 ? errno : error_) : 0;
    return h;
}

namespace {
bool refuseName(std::string_view name) {
    if (isBareName(name)) return false;
    errno = EINVAL;
    return true;
}
}  // namespace

int FolderHandle::openFile(std::string_view name, int flags, mode_t mode) const {
    if (refuseName(name)) return -1;
    // The copy supplies the ending NUL that a string_view lacks; as isBareName refuses an inner
    // NUL, the name is never cut short.
    return ::openat(fd_, std::string(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

bool FolderHandle::rename(std::string_view from, std::string_view to) const {
    if (refuseName(from) || refuseName(to)) return false;
    // renameat moves the entries themselves: a link is renamed as a link, never followed.
    return ::renameat(fd_, std::string(from).c_str(), fd_, std::string(to).c_str()) == 0;
}

bool FolderHandle::remove(std::string_view name) const {
    if (refuseName(name)) return false;
    return ::unlinkat(fd_, std::string(name).c_str(), 0) == 0;
}

bool FolderHandle::stat(std::string_view name, struct stat& st) const {
    if (refuseName(name)) return false;
    return ::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> FolderHandle::names() const {
    std::vector<std::string> out;
    // Listing needs a descriptor of its own: closedir closes the one given to fdopendir, and a
    // duplicate of fd_ would share its read position, so a second listing would start where the
    // first ended.
    const int d = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return out;
    DIR* dir = ::fdopendir(d);
    if (!dir) {
        ::close(d);
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") out.emplace_back(n);
    }
    ::closedir(dir);
    return out;
}

bool FolderHandle::sync() const { return fd_ >= 0 && ::fsync(fd_) == 0; }

}  // namespace rotamint
