#include "FileSystem.h"

#include "NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Symbolic links followed before a path counts as a loop; the Linux kernel's own limit.
constexpr int kMaxLinkHops = 40;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The errors a message names by their cause; any other is Cause::Other, in the system's words.
constexpr struct {
    int code;
    Cause cause;
} kCauses[] = {
    {ENOENT, Cause::NotFound},   {ENOSPC, Cause::NoSpace},
    {EDQUOT, Cause::NoSpace},    {EROFS, Cause::ReadOnlyFileSystem},
    {EACCES, Cause::Permission}, {EPERM, Cause::Permission},
    {EBUSY, Cause::InUse},       {ETXTBSY, Cause::InUse},
    {ELOOP, Cause::LinkLoop},    {ENOTDIR, Cause::NotAFolder},
    {EFBIG, Cause::TooLarge},    {EEXIST, Cause::AlreadyExists},
};

SystemError systemError(int code) {
    Cause cause = Cause::Other;
    for (const auto& entry : kCauses)
        if (entry.code == code) cause = entry.cause;
    return SystemError{cause, QString::fromLocal8Bit(std::strerror(code))};
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::NamedPipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Other;
}

void fill(FileInfo& info, const struct stat& st) {
    info.kind = kindOf(st.st_mode);
    info.size = st.st_size;
    info.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    info.inode = st.st_ino;
    info.device = st.st_dev;
}

// Root passes every permission check: for root, only a mode without any write bit marks a
// file kept from changes. A read-only file system is a cause of its own, not the file's.
bool deniesWriting(const QString& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return true;
    return ::faccessat(AT_FDCWD, encoded(path).constData(), W_OK, AT_EACCESS) != 0 &&
           errno == EACCES;
}

std::optional<QString> readLink(const QByteArray& path) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    if (length < 0 || length >= target.size()) return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

// The path the chain of symbolic links at path ends in, whether or not anything is there;
// the path itself when it is no link. ELOOP after too many links.
int resolveLinks(const QString& path, QString& resolved) {
    resolved = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(encoded(resolved).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        const auto target = readLink(encoded(resolved));
        if (!target) return errno ? errno : ENAMETOOLONG;
        const QString base = QFileInfo(resolved).path();
        resolved = QDir::isAbsolutePath(*target) ? *target : QDir::cleanPath(base + u'/' + *target);
    }
    return ELOOP;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, for the error a close can report (a full disk on a network file system).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

}  // namespace

Result<FileInfo> lookUp(const QString& path) {
    FileInfo info;
    struct stat st {};
    struct stat linkSt {};
    if (::lstat(encoded(path).constData(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode)) {
        if (const int error = resolveLinks(path, info.linkTarget); error == ELOOP) {
            info.kind = FileKind::LinkLoop;
            return info;
        }
        info.linkTarget = QFileInfo(info.linkTarget).absoluteFilePath();
    }
    if (::stat(encoded(path).constData(), &st) == 0) {
        fill(info, st);
        info.readOnly = info.kind == FileKind::Regular && deniesWriting(path, st);
        return info;
    }
    if (errno == ENOENT) return info;
    if (errno == ELOOP) {
        info.kind = FileKind::LinkLoop;
        return info;
    }
    return systemError(errno);
}

namespace Native {

Result<QString> finalPath(const QString& path) {
    QString target;
    if (const int error = resolveLinks(path, target)) return systemError(error);
    return target;
}

struct OpenFile::State {
    Descriptor fd;
};

OpenFile::OpenFile() : state_(std::make_unique<State>()) {}
OpenFile::~OpenFile() = default;

Result<void> OpenFile::open(const QString& path) {
    // O_NONBLOCK: opening a named pipe no one writes to would wait; O_NOCTTY: a terminal put
    // in the file's place must not become the program's.
    state_->fd.reset(
        ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (state_->fd.get() < 0) return systemError(errno);
    return {};
}

Result<FileInfo> OpenFile::info() const {
    struct stat st {};
    if (::fstat(state_->fd.get(), &st) != 0) return systemError(errno);
    FileInfo info;
    fill(info, st);
    return info;
}

Result<qint64> OpenFile::readSome(char* data, qint64 capacity) {
    for (;;) {
        const ssize_t n = ::read(state_->fd.get(), data, size_t(capacity));
        if (n >= 0) return qint64(n);
        if (errno != EINTR) return systemError(errno);
    }
}

struct NewFile::State {
    Descriptor fd;
    QString folder;
    QString name;
    QByteArray tempName;     // empty while the file has no name
    bool replacing = false;  // an old file is there
    struct stat old {};
    FileInfo written;
    bool renamed = false;

    ~State() {
        if (!renamed && !tempName.isEmpty()) ::unlink(tempName.constData());
    }

    // An unnamed file vanishes by itself should the program be killed before the rename; it
    // gets its name through /proc. False where the system or the file system makes none.
    Result<bool> createUnnamed(mode_t mode) {
#ifdef O_TMPFILE
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd.reset(::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (fd.get() >= 0) return true;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return systemError(errno);
        }
#endif
        return false;
    }
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() = default;

Result<void> NewFile::create(const QString& target) {
    State& file = *state_;
    const QFileInfo targetInfo(target);
    file.folder = targetInfo.path();
    file.name = targetInfo.fileName();
    file.replacing = ::stat(encoded(target).constData(), &file.old) == 0;
    if (!file.replacing && errno != ENOENT) return systemError(errno);

    // A new page gets the mode any new file gets (the umask applies); the old page's mode is
    // set exactly later, so until then no one else may open the new file.
    const mode_t mode = file.replacing ? 0600 : 0666;
    const auto unnamed = file.createUnnamed(mode);
    if (!unnamed) return unnamed.error();
    if (unnamed.value()) return {};
    const auto claimed =
        claimTemporaryName(file.folder, file.name, [&](const QString& path) -> Result<void> {
            file.fd.reset(
                ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (file.fd.get() < 0) return systemError(errno);
            return {};
        });
    if (!claimed) return claimed.error();
    file.tempName = encoded(claimed.value());
    return {};
}

Result<qint64> NewFile::writeSome(const char* data, qint64 size) {
    for (;;) {
        const ssize_t written = ::write(state_->fd.get(), data, size_t(size));
        if (written >= 0) return qint64(written);
        if (errno != EINTR) return systemError(errno);
    }
}

Result<void> NewFile::keepOwnerAndMode() {
    const State& file = *state_;
    if (!file.replacing) return {};
    // A change of owner clears the set-user-ID and set-group-ID bits, as a write does: the mode
    // comes last.
    if (::fchown(file.fd.get(), file.old.st_uid, file.old.st_gid) != 0 && errno != EPERM)
        return systemError(errno);
    if (::fchmod(file.fd.get(), file.old.st_mode & 07777) != 0) return systemError(errno);
    return {};
}

Result<void> NewFile::flush() {
    if (::fsync(state_->fd.get()) != 0) return systemError(errno);
    return {};
}

Result<void> NewFile::close() {
    State& file = *state_;
    struct stat st {};
    if (::fstat(file.fd.get(), &st) != 0) return systemError(errno);
    fill(file.written, st);
    if (file.tempName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd.get());
        const auto claimed =
            claimTemporaryName(file.folder, file.name, [&](const QString& path) -> Result<void> {
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(path).constData(),
                             AT_SYMLINK_FOLLOW) != 0)
                    return systemError(errno);
                return {};
            });
        if (!claimed) return claimed.error();
        file.tempName = encoded(claimed.value());
    }
    if (const int error = file.fd.close()) return systemError(error);
    return {};
}

Result<void> NewFile::renameOver(const QString& target, const FileInfo&) {
    if (::rename(state_->tempName.constData(), encoded(target).constData()) != 0)
        return systemError(errno);
    state_->renamed = true;
    return {};
}

Result<FileInfo> NewFile::written(const QString&) const {
    return state_->written;
}

}  // namespace Native

WorkingFolder workingFolder() {
    WorkingFolder folder;
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(path.data(), size_t(path.size()))) {
        folder.path = QFile::decodeName(path.constData());
        struct stat st {};
        // A folder removed while it is the working folder keeps no links to its name.
        folder.gone = ::stat(".", &st) == 0 && st.st_nlink == 0;
        return folder;
    }
    folder.gone = errno == ENOENT;
    // Linux still names a deleted working folder, with " (deleted)" after it.
    if (const auto name = readLink("/proc/self/cwd")) {
        folder.path = *name;
        if (folder.path.endsWith(u" (deleted)")) folder.path.chop(10);
    }
    return folder;
}

}  // namespace Platform
