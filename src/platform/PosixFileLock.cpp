#include "FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

SystemError lockError(int code) {
    Cause cause = Cause::Other;
    if (code == EACCES || code == EPERM) cause = Cause::Permission;
    if (code == ENOENT) cause = Cause::NotFound;
    if (code == ENOTDIR) cause = Cause::NotAFolder;
    if (code == EROFS) cause = Cause::ReadOnlyFileSystem;
    if (code == ENOSPC || code == EDQUOT) cause = Cause::NoSpace;
    if (code == ELOOP) cause = Cause::LinkLoop;
    return SystemError{cause, QString::fromLocal8Bit(std::strerror(code))};
}

}  // namespace

struct FileLock::State {
    int fd = -1;
    NativePath path;
    ~State() {
        if (fd >= 0) ::close(fd);
    }
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

SystemResult<std::optional<FileLock>> FileLock::take(const NativePath& path) {
    auto state = std::make_unique<State>();
    state->path = path;
    // flock, not fcntl: a lock of each open file, so that two in one process exclude each other.
    state->fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (state->fd < 0) return lockError(errno);
    while (::flock(state->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::optional<FileLock>();
        if (errno != EINTR) return lockError(errno);
    }
    return std::optional<FileLock>(FileLock(std::move(state)));
}

void FileLock::removeFile() {
    if (!state_) return;
    ::unlink(state_->path.constData());
    state_.reset();
}

}  // namespace Platform
