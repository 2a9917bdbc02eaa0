#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/Store.h"
#include "text/TextFile.h"

namespace rotamint {
namespace {

namespace fs = std::filesystem;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool writeAll(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            error = std::string("writing failed (") + std::strerror(errno) + ")";
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

// A device or FIFO is opened and written, never replaced: the system's /dev/null stays a device,
// and a reader at the FIFO gets the text.
bool writeThroughPath(const fs::path& target, std::string_view bytes, std::string& error) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error = err == EACCES || err == EPERM ? "you may not write to it (" + std::string(std::strerror(err)) + ")"
                                              : "cannot open it (" + std::string(std::strerror(err)) + ")";
        return false;
    }
    const bool ok = writeAll(fd, bytes, error);
    if (::close(fd) != 0 && ok) {
        error = std::string("writing failed (") + std::strerror(errno) + ")";
        return false;
    }
    return ok;
}

// The entry of the data folder's own (a data file, the commit record, a temporary of a save)
// that target is, or empty. An existing target is compared by identity with the data files and
// the record; any target, existing or not, counts when its folder is the data folder (by
// identity) and its name is one Rotamint owns there, so that "TobanData/./calender.txt" before
// the first calendar-init and a save's temporary count too.
std::string ownFileAt(const fs::path& target, const struct stat* targetStat, const fs::path& dataFolder) {
    if (targetStat) {
        for (const std::string_view name : kOwnFileNames) {
            struct stat data {};
            if (::stat((dataFolder / name).c_str(), &data) == 0 && sameFile(*targetStat, data)) return std::string(name);
        }
    }
    const fs::path real = writeTarget(target);
    const fs::path parent = real.has_parent_path() ? real.parent_path() : fs::path(".");
    struct stat folder {}, data {};
    if (::stat(parent.c_str(), &folder) != 0 || ::stat(dataFolder.c_str(), &data) != 0 || !sameFile(folder, data))
        return {};
    const std::string name = real.filename().string();
    return isOwnFileName(name) ? name : std::string();
}

std::string dataFileRefusal(const std::string& name) {
    return "it is the data folder's own " + name + ", which this would replace; choose another file name";
}

// Whether this user may write the file in place. Root may write any file, but a file whose mode
// gives no one write permission was made read-only on purpose, and is not replaced either.
bool mayWrite(const fs::path& target, const struct stat& st, int& err) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        err = errno;
        return false;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        err = EACCES;
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputFile(const fs::path& target, std::string_view bytes, const fs::path& dataFolder, std::string& error) {
    if (target == "-") return writeAll(STDOUT_FILENO, bytes, error);
    if (target.empty()) {
        error = "no file name given (write - for standard output)";
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT) {
            error = err == EACCES ? "a folder on the way may not be searched (" + std::string(std::strerror(err)) + ")"
                                  : std::string(std::strerror(err));
            return false;
        }
        if (const std::string name = ownFileAt(target, nullptr, dataFolder); !name.empty()) {
            error = dataFileRefusal(name);
            return false;
        }
        const fs::path real = writeTarget(target);
        std::error_code ec;
        if (real.has_parent_path() && !fs::is_directory(real.parent_path(), ec)) {
            error = "the folder " + real.parent_path().string() + " does not exist";
            return false;
        }
    } else {
        // The path of standard output (/dev/stdout into a pipe) or error is that stream itself.
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            struct stat stream {};
            if (::fstat(fd, &stream) == 0 && sameFile(st, stream)) return writeAll(fd, bytes, error);
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeThroughPath(target, bytes, error);
        if (S_ISDIR(st.st_mode)) {
            error = "it is a folder; give a file name inside it";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = S_ISSOCK(st.st_mode)  ? "it is a socket, which is not replaced"
                    : S_ISBLK(st.st_mode) ? "it is a block device (a disk), which is not replaced"
                                          : "it is not a regular file, which is not replaced";
            error += "; write to a regular file, a character device, a FIFO or - (standard output)";
            return false;
        }
        if (const std::string name = ownFileAt(target, &st, dataFolder); !name.empty()) {
            error = dataFileRefusal(name);
            return false;
        }
        if (int err = 0; !mayWrite(target, st, err)) {
            error = err == EROFS ? "the file system is read-only"
                                 : "the file is read-only for you, so it is not replaced (" +
                                       std::string(std::strerror(err)) + ")";
            return false;
        }
    }
    std::string why;
    if (!writeFileAtomically(target, bytes, why)) {
        error = "writing failed (" + why + "); nothing was written";
        return false;
    }
    return true;
}

}  // namespace rotamint
