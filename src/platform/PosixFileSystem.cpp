#include "FileSystem.h"

#include "NativeFile.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Platform {

namespace {

// Symbolic links followed before a path counts as a loop; the Linux kernel's own limit.
constexpr int kMaxLinkHops = 40;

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

// A new file is refused for want of space also when the disk has room but the file system
// has no free inode for it.
SystemError creationError(int code, const QByteArray& folder) {
    struct statvfs vfs {};
    if (code == ENOSPC && ::statvfs(folder.constData(), &vfs) == 0 && vfs.f_files > 0 &&
        vfs.f_favail == 0 && vfs.f_bavail > 0)
        return SystemError{Cause::NoMoreFiles, QString::fromLocal8Bit(std::strerror(code))};
    return systemError(code);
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

// Why the file may not be written, if it may not. Root passes every permission check: for
// root, only a mode without any write bit marks a file kept from changes; but an immutable flag
// (EPERM) or a read-only mount (EROFS) stops root too.
std::optional<FileInfo::ReadOnlyBy> writingDenied(const QByteArray& path, const struct stat& st) {
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EPERM) return FileInfo::ReadOnlyBy::Flag;
        if (errno == EROFS) return FileInfo::ReadOnlyBy::FileSystem;
        if (errno == EACCES) return FileInfo::ReadOnlyBy::Mode;
    }
    if ((st.st_mode & 0222) == 0) return FileInfo::ReadOnlyBy::Mode;
    return std::nullopt;
}

// The folder part of a path, and its last name.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

std::optional<QByteArray> readLink(const QByteArray& path) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    if (length >= target.size()) errno = ENAMETOOLONG;
    if (length < 0 || length >= target.size()) return std::nullopt;
    target.truncate(length);
    return target;
}

// The folder with what of it exists resolved, for a message about a file in what does not.
QByteArray asFarAsItExists(const QByteArray& folder) {
    QByteArray rest;
    QByteArray part = folder;
    char real[PATH_MAX];
    while (!::realpath(part.constData(), real)) {
        if (errno != ENOENT || part == "/" || part == ".") return folder;
        rest = rest.isEmpty() ? nameOf(part) : joined(nameOf(part), rest);
        part = folderOf(part);
    }
    return rest.isEmpty() ? QByteArray(real) : joined(real, rest);
}

struct Resolved {
    QByteArray path;
    int error = 0;
};

// Follows the chain of symbolic links at path as the kernel does: the text of each link is
// read in the folder the link really is in, so that ".." after a linked folder leads up from
// where that folder really is, not back along the text. The path comes out absolute once a
// link was followed; after an error it is as far as it got, which a message can name.
Resolved resolveLinks(const QByteArray& path) {
    Resolved result{path};
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        QByteArray folder = folderOf(result.path);
        QByteArray name = nameOf(result.path);
        if (name.isEmpty() || name == "." || name == "..") {
            folder = result.path;
            name.clear();
        }
        char real[PATH_MAX];
        if (!::realpath(folder.constData(), real)) {
            result.error = errno;
            if (result.error == ENOENT)
                result.path = name.isEmpty() ? asFarAsItExists(folder)
                                             : joined(asFarAsItExists(folder), name);
            return result;
        }
        folder = real;
        if (name.isEmpty()) {
            result.path = folder;
            return result;
        }
        result.path = joined(folder, name);
        struct stat st {};
        if (::lstat(result.path.constData(), &st) != 0) {
            if (errno != ENOENT) result.error = errno;
            return result;
        }
        if (!S_ISLNK(st.st_mode)) return result;
        const auto target = readLink(result.path);
        if (!target) {
            result.error = errno;
            return result;
        }
        result.path = target->startsWith('/') ? *target : joined(folder, *target);
    }
    result.error = ELOOP;
    return result;
}

bool isLink(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether something is mounted on the file: a rename over it fails with EBUSY, which no waiting
// mends. A bind mount from the same file system keeps the device, so the kernel is asked first.
bool isMountPoint(const QByteArray& path, const FileInfo& now, const QByteArray& folder) {
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx stx {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS, &stx) == 0 &&
        (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return stx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
#endif
    struct stat st {};
    return now.kind != FileKind::Missing && ::stat(folder.constData(), &st) == 0 &&
           now.device != quint64(st.st_dev);
}

// The access ACL, as Linux gives it to the system's xattr calls.
constexpr char kAccessAcl[] = "system.posix_acl_access";

// A list of attribute names or a value: its size asked first, then it, again should it grow.
template <typename Call>
std::optional<QByteArray> attributeBytes(Call call) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t got = call(bytes.data(), size_t(size));
        if (got >= 0) return bytes.left(got);
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

// The mode with the owning group's permission in fact as its group bits: with an ACL the
// mode's group bits are the ACL's mask, which may give the group more than its own entry
// does. No group bits when the ACL cannot be read.
mode_t withOwnGroupBits(mode_t mode, const QByteArray& acl) {
    // A little-endian version of 4 bytes, then entries of tag (2 bytes), permission (2), id (4).
    constexpr quint16 kGroupEntry = 0x04;
    constexpr quint16 kMaskEntry = 0x10;
    mode_t group = 0;
    mode_t mask = 07;
    for (qsizetype at = 4; at + 8 <= acl.size(); at += 8) {
        const quint16 tag = qFromLittleEndian<quint16>(acl.constData() + at);
        const mode_t permission = qFromLittleEndian<quint16>(acl.constData() + at + 2) & 07;
        if (tag == kGroupEntry) group = permission;
        if (tag == kMaskEntry) mask = permission;
    }
    return (mode & ~mode_t(070)) | (group & mask) << 3;
}

// Gives the new file the old one's extended attributes, each where the system lets this
// process set it: the access ACL, the user's own, security labels. The ACL is the new file's
// only if the old one has it (not one a default ACL of the folder gave). False when the old
// file has an ACL the new one could not be given; acl is then the old one's.
bool copyAttributes(int fd, const QByteArray& from, QByteArray& acl) {
    const auto names = attributeBytes(
        [&](char* data, size_t size) { return ::llistxattr(from.constData(), data, size); });
    bool hasAcl = false;
    bool aclKept = true;
    for (const QByteArray& name : names ? names->split('\0') : QByteArrayList()) {
        if (name.isEmpty()) continue;
        const auto value = attributeBytes([&](char* data, size_t size) {
            return ::lgetxattr(from.constData(), name.constData(), data, size);
        });
        const bool set = value && ::fsetxattr(fd, name.constData(), value->constData(),
                                              size_t(value->size()), 0) == 0;
        if (name == kAccessAcl) {
            hasAcl = true;
            aclKept = set;
            acl = value.value_or(QByteArray());
        }
    }
    if (!hasAcl) ::fremovexattr(fd, kAccessAcl);
    return aclKept;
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

SystemResult<FileInfo> lookUp(const NativePath& path) {
    FileInfo info;
    struct stat st {};
    // What is no link is looked at once: every load starts here.
    const bool seen = ::lstat(path.constData(), &st) == 0;
    if (seen && S_ISLNK(st.st_mode)) {
        const Resolved resolved = resolveLinks(path);
        if (resolved.error == ELOOP) {
            info.kind = FileKind::LinkLoop;
            return info;
        }
        info.linkTarget = QFile::decodeName(resolved.path);
    }
    // The errno of the lstat, or of the stat through the link, stays for what follows.
    if (seen && (!S_ISLNK(st.st_mode) || ::stat(path.constData(), &st) == 0)) {
        fill(info, st);
        if (info.kind != FileKind::Regular) return info;
        if (const auto denied = writingDenied(path, st)) {
            info.readOnly = true;
            info.readOnlyBy = *denied;
        }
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

SystemResult<NativePath> finalPath(const NativePath& path) {
    if (!isLink(path)) return path;
    const Resolved resolved = resolveLinks(path);
    if (resolved.error) return systemError(resolved.error);
    return resolved.path;
}

QStringList hiddenNames(const NativePath& folder) {
    QStringList names;
    DIR* const dir = ::opendir(folder.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] == '.') names << QFile::decodeName(entry->d_name);
    ::closedir(dir);
    return names;
}

void removeFile(const NativePath& path) {
    ::unlink(path.constData());
}

struct OpenFile::State {
    Descriptor fd;
};

OpenFile::OpenFile() : state_(std::make_unique<State>()) {}
OpenFile::~OpenFile() = default;

SystemResult<void> OpenFile::open(const NativePath& path) {
    // O_NONBLOCK: opening a named pipe no one writes to would wait; O_NOCTTY: a terminal put
    // in the file's place must not become the program's.
    state_->fd.reset(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (state_->fd.get() < 0) return systemError(errno);
    return {};
}

SystemResult<FileInfo> OpenFile::info() const {
    struct stat st {};
    if (::fstat(state_->fd.get(), &st) != 0) return systemError(errno);
    FileInfo info;
    fill(info, st);
    return info;
}

SystemResult<qint64> OpenFile::readSome(char* data, qint64 capacity) {
    for (;;) {
        const ssize_t n = ::read(state_->fd.get(), data, size_t(capacity));
        if (n >= 0) return qint64(n);
        if (errno != EINTR) return systemError(errno);
    }
}

struct NewFile::State {
    Descriptor fd;
    QByteArray target;
    QByteArray folder;
    QByteArray name;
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
    SystemResult<bool> createUnnamed(mode_t mode) {
#ifdef O_TMPFILE
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd.reset(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (fd.get() >= 0) return true;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return creationError(errno, folder);
        }
#endif
        return false;
    }
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() = default;

SystemResult<void> NewFile::create(const NativePath& target) {
    State& file = *state_;
    file.target = target;
    file.folder = folderOf(target);
    file.name = nameOf(target);
    file.replacing = ::stat(target.constData(), &file.old) == 0;
    if (!file.replacing && errno != ENOENT) return systemError(errno);

    // A new page gets the mode any new file gets (the umask applies); the old page's mode is
    // set exactly later, so until then no one else may open the new file.
    const mode_t mode = file.replacing ? 0600 : 0666;
    const auto unnamed = file.createUnnamed(mode);
    if (!unnamed) return unnamed.error();
    if (unnamed.value()) return {};
    const auto claimed = claimTemporaryName(
        file.folder, file.name, [&](const NativePath& path) -> SystemResult<void> {
            file.fd.reset(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (file.fd.get() < 0) return creationError(errno, file.folder);
            return {};
        });
    if (!claimed) return claimed.error();
    file.tempName = claimed.value();
    return {};
}

SystemResult<qint64> NewFile::writeSome(const char* data, qint64 size) {
    for (;;) {
        const ssize_t written = ::write(state_->fd.get(), data, size_t(size));
        if (written >= 0) return qint64(written);
        if (errno != EINTR) return systemError(errno);
    }
}

SystemResult<void> NewFile::keepOwnerAndMode() {
    const State& file = *state_;
    if (!file.replacing) return {};
    // A change of owner clears the set-user-ID and set-group-ID bits, as a write does, and file
    // capabilities: the attributes come after it, the mode last. With the ACL the mode keeps
    // its mask; without, it must not give the owning group the mask's permission.
    if (::fchown(file.fd.get(), file.old.st_uid, file.old.st_gid) != 0 && errno != EPERM)
        return systemError(errno);
    QByteArray acl;
    mode_t mode = file.old.st_mode & 07777;
    if (!copyAttributes(file.fd.get(), file.target, acl)) mode = withOwnGroupBits(mode, acl);
    if (::fchmod(file.fd.get(), mode) != 0) return systemError(errno);
    return {};
}

SystemResult<void> NewFile::flush() {
    if (::fsync(state_->fd.get()) != 0) return systemError(errno);
    return {};
}

SystemResult<void> NewFile::close() {
    State& file = *state_;
    struct stat st {};
    if (::fstat(file.fd.get(), &st) != 0) return systemError(errno);
    fill(file.written, st);
    if (file.tempName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd.get());
        const auto claimed = claimTemporaryName(
            file.folder, file.name, [&](const NativePath& path) -> SystemResult<void> {
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(),
                             AT_SYMLINK_FOLLOW) != 0)
                    return creationError(errno, file.folder);
                return {};
            });
        if (!claimed) return claimed.error();
        file.tempName = claimed.value();
    }
    if (const int error = file.fd.close()) return systemError(error);
    return {};
}

SystemResult<void> NewFile::renameOver(const NativePath& target, const FileInfo& now) {
    if (::rename(state_->tempName.constData(), target.constData()) != 0) {
        const int error = errno;
        if (error == EBUSY && isMountPoint(target, now, state_->folder))
            return SystemError{Cause::MountPoint, QString::fromLocal8Bit(std::strerror(error))};
        return systemError(error);
    }
    state_->renamed = true;
    // The file's bytes are synced, but its name lives in the folder: until the folder is synced a
    // power cut can bring the old file back, after what relied on the new one (a removed
    // recovery file) already happened. A file system that cannot sync a folder keeps the rename
    // as it keeps it anyway; the file is in place, so that is no failure of the replacement.
    const Descriptor folder(::open(state_->folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return {};
}

SystemResult<FileInfo> NewFile::written(const NativePath&) const {
    return state_->written;
}

}  // namespace Native

FolderState folderState(const NativePath& folder) {
    struct stat st {};
    const bool there = ::stat(folder.constData(), &st) == 0;
    // Another error (no permission on the way) may pass; only a folder no longer there is gone.
    return FolderState{QFile::decodeName(folder),
                       there ? !S_ISDIR(st.st_mode) : errno == ENOENT || errno == ENOTDIR};
}

NativePath workingFolder() {
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(path.data(), size_t(path.size()))) return path.constData();
    // Linux still names a deleted working folder, with " (deleted)" after it.
    QByteArray name = readLink("/proc/self/cwd").value_or(QByteArray());
    if (name.endsWith(" (deleted)")) name.chop(10);
    return name;
}

SystemResult<NativePath> openFolder(const NativePath& folder) {
    // Opened, so that a folder this process may go into but not read is refused as before.
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOTDIR && ::stat(folder.constData(), &st) != 0) return systemError(ENOENT);
        return systemError(error);
    }
    // And looked into: the page files are reached through it.
    if (::faccessat(fd.get(), ".", X_OK, AT_EACCESS) != 0) return systemError(errno);
    char real[PATH_MAX];
    if (!::realpath(folder.constData(), real)) return systemError(errno);
    return NativePath(real);
}

void leaveWorkingFolder() {
    // The root is always there and holds nothing a program could keep busy; where that fails,
    // the pages are still reached by their full path.
    [[maybe_unused]] const int status = ::chdir("/");
}

}  // namespace Platform
