#include "FileSystem.h"

#include "BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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

SystemError systemError(int code) {
    Cause cause = Cause::Other;
    switch (code) {
        case ENOENT:
            cause = Cause::NotFound;
            break;
        case ENOSPC:
        case EDQUOT:
            cause = Cause::NoSpace;
            break;
        case EROFS:
            cause = Cause::ReadOnlyFileSystem;
            break;
        case EACCES:
        case EPERM:
            cause = Cause::Permission;
            break;
        case EBUSY:
        case ETXTBSY:
            cause = Cause::InUse;
            break;
        case ELOOP:
            cause = Cause::LinkLoop;
            break;
        case ENOTDIR:
            cause = Cause::NotAFolder;
            break;
        case EFBIG:
            cause = Cause::TooLarge;
            break;
        default:
            break;
    }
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
    // Closes now, for the error a close can report (a full disk on a network file system).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// A new file in folder that no one else can open by name, with its descriptor.
struct NewFile {
    int fd = -1;
    QByteArray tempName;  // set when the system gave no unnamed file
};

int createFile(const QString& folder, const QString& name, mode_t mode, NewFile& file) {
#ifdef O_TMPFILE
    // An unnamed file vanishes by itself should the program be killed before the rename; it
    // gets its name through /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file.fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (file.fd >= 0) return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
        file.tempName = encoded(QStringLiteral("%1/.%2.%3").arg(folder, name, suffix));
        file.fd = ::open(file.tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file.fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Gives an unnamed file the name temp beside target, ready for the rename.
int nameFile(const NewFile& file, const QString& folder, const QString& name, QByteArray& temp) {
    if (!file.tempName.isEmpty()) {
        temp = file.tempName;
        return 0;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
        temp = encoded(QStringLiteral("%1/.%2.%3").arg(folder, name, suffix));
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

std::optional<SystemError> lookUp(const QString& path, FileInfo& info) {
    info = FileInfo{};
    struct stat st {};
    struct stat linkSt {};
    if (::lstat(encoded(path).constData(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode)) {
        if (const int error = resolveLinks(path, info.linkTarget); error == ELOOP) {
            info.kind = FileKind::LinkLoop;
            return std::nullopt;
        }
        info.linkTarget = QFileInfo(info.linkTarget).absoluteFilePath();
    }
    if (::stat(encoded(path).constData(), &st) == 0) {
        fill(info, st);
        return std::nullopt;
    }
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) {
        info.kind = FileKind::LinkLoop;
        return std::nullopt;
    }
    return systemError(errno);
}

std::optional<SystemError> readRegularFile(const QString& path, qint64 maxBytes,
                                           ReadResult& result) {
    result = ReadResult{};
    // O_NONBLOCK: opening a named pipe no one writes to would wait; O_NOCTTY: a terminal put
    // in the file's place must not become the program's.
    Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        // A socket, or a device without a driver, cannot be opened at all; say what it is.
        if (!lookUp(path, result.info) && result.info.kind != FileKind::Regular &&
            (result.info.kind != FileKind::Missing || error == ENOENT))
            return std::nullopt;
        return systemError(error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemError(errno);
    fill(result.info, st);
    if (result.info.kind != FileKind::Regular) return std::nullopt;
    if (st.st_size > maxBytes) {
        result.overLimit = true;
        return std::nullopt;
    }

    return readBounded<SystemError>(
        st.st_size, maxBytes, result.bytes, result.overLimit,
        [&](char* data, qint64 capacity, qint64& got) -> std::optional<SystemError> {
            for (;;) {
                const ssize_t n = ::read(fd.get(), data, size_t(capacity));
                if (n >= 0) {
                    got = n;
                    return std::nullopt;
                }
                if (errno != EINTR) return systemError(errno);
            }
        });
}

std::optional<SystemError> replaceFile(const QString& path, QByteArrayView bytes,
                                       const std::function<bool(const FileInfo&)>& beforeReplace,
                                       ReplaceResult& result) {
    result = ReplaceResult{};
    QString target;
    if (const int error = resolveLinks(path, target)) return systemError(error);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.path();
    const QString name = targetInfo.fileName();

    struct stat old {};
    const bool exists = ::stat(encoded(target).constData(), &old) == 0;
    if (!exists && errno != ENOENT) return systemError(errno);

    // A new page gets the mode any new file gets (the umask applies); the old page's mode is
    // set exactly below, so until then no one else may open the new file.
    NewFile created;
    if (const int error = createFile(folder, name, exists ? 0600 : 0666, created))
        return systemError(error);
    Descriptor fd(created.fd);
    const auto failed = [&](int error) {
        if (!created.tempName.isEmpty()) ::unlink(created.tempName.constData());
        return systemError(error);
    };

    if (const int error = writeAll(fd.get(), bytes)) return failed(error);
    if (exists) {
        // Owner first: a change of owner clears the set-user-ID and set-group-ID bits.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) return failed(errno);
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return failed(errno);
    }
    if (::fsync(fd.get()) != 0) return failed(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(errno);

    QByteArray temp;
    if (const int error = nameFile(created, folder, name, temp)) return failed(error);
    const auto removeTemp = [&] { ::unlink(temp.constData()); };
    if (const int error = fd.close()) {
        removeTemp();
        return systemError(error);
    }

    FileInfo now;
    if (auto error = lookUp(target, now)) {
        removeTemp();
        return error;
    }
    if (beforeReplace && !beforeReplace(now)) {
        removeTemp();
        result.refused = true;
        return std::nullopt;
    }
    if (::rename(temp.constData(), encoded(target).constData()) != 0) {
        const int error = errno;
        removeTemp();
        return systemError(error);
    }
    fill(result.written, st);
    return std::nullopt;
}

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
