#pragma once
// A folder opened once, and the files in it reached through that handle by bare names only: a
// name with a separator, "." or "..", or a link where a file should be, can never make an
// operation land outside the folder. Every write, rename and removal inside the data folder goes
// through one of these (openat, renameat, unlinkat, O_NOFOLLOW).
//
//   FolderHandle dir(dataDir);
//   if (!dir.ok()) ... dir.error() (errno) ...
//   int fd = dir.openFile("member.txt", O_RDONLY);      // -1 for a link, a bad name, ...
//   dir.rename("member.txt.~rotamint...", "member.txt");
//
// The folder's own path may itself be a link (a user's choice of data folder): it is followed
// once, when the handle is opened; nothing inside is.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rotamint {

// A name of one entry of a folder: not empty, no '/', no NUL, not "." or "..".
bool isBareName(std::string_view name);

class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(const std::filesystem::path& dir);
    ~FolderHandle();
    FolderHandle(FolderHandle&& o) noexcept;
    FolderHandle& operator=(FolderHandle&& o) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Another handle of the same open folder (the same folder even if its path was renamed).
    FolderHandle duplicate() const;

    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }  // errno of the open that failed
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // These fail with errno EINVAL for a name that is not bare, ELOOP where the entry is a
    // symbolic link (O_NOFOLLOW), and as the system call fails otherwise.
    int openFile(std::string_view name, int flags, mode_t mode = 0) const;
    bool rename(std::string_view from, std::string_view to) const;
    bool remove(std::string_view name) const;
    // lstat of the entry (a link is reported as a link). false with errno set.
    bool stat(std::string_view name, struct stat& st) const;
    // The names of the folder's entries; empty when it cannot be listed.
    std::vector<std::string> names() const;
    // Flushes the folder's entries (renames) to disk.
    bool sync() const;

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
};

}  // namespace rotamint
