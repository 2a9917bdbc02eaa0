#include "files/OpenFolderMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace rotamint {

namespace {

bool lock(int fd, int how) {
    int rc;
    do rc = ::flock(fd, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

// Every window holds the lock shared; a window asks first for it alone, which it gets only when
// no other window holds it at all. So the second and every later window is told, also after the
// first one has closed while another stays open.
OpenFolderMark::OpenFolderMark(const std::filesystem::path& dataDir) {
    fd_ = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (lock(fd_, LOCK_EX)) {
        state_ = State::Alone;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::OpenElsewhere;
    } else {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Never waits: a holder that keeps the lock alone (a moment, while it turns it into a shared
    // one) leaves this window without a mark rather than waiting.
    lock(fd_, LOCK_SH);
}

OpenFolderMark::~OpenFolderMark() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace rotamint
