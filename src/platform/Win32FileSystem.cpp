#include "FileSystem.h"

#include "NativeFile.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace Platform {

namespace {

// Symbolic links followed before a path counts as a loop, as on Linux.
constexpr int kMaxLinkHops = 40;
// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr qint64 kEpochOffset = 116444736000000000;

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QString systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("error %1").arg(code);
    if (buffer) LocalFree(buffer);
    return text;
}

// The errors a message names by their cause; any other is Cause::Other, in the system's words.
constexpr struct {
    DWORD code;
    Cause cause;
} kCauses[] = {
    {ERROR_FILE_NOT_FOUND, Cause::NotFound},
    {ERROR_PATH_NOT_FOUND, Cause::NotFound},
    {ERROR_DISK_FULL, Cause::NoSpace},
    {ERROR_HANDLE_DISK_FULL, Cause::NoSpace},
    {ERROR_WRITE_PROTECT, Cause::ReadOnlyFileSystem},
    {ERROR_ACCESS_DENIED, Cause::Permission},
    {ERROR_SHARING_VIOLATION, Cause::InUse},
    {ERROR_LOCK_VIOLATION, Cause::InUse},
    {ERROR_USER_MAPPED_FILE, Cause::InUse},
    {ERROR_CANT_RESOLVE_FILENAME, Cause::LinkLoop},
    {ERROR_DIRECTORY, Cause::NotAFolder},
    {ERROR_FILE_TOO_LARGE, Cause::TooLarge},
    {ERROR_FILE_EXISTS, Cause::AlreadyExists},
    {ERROR_ALREADY_EXISTS, Cause::AlreadyExists},
};

SystemError systemError(DWORD code) {
    Cause cause = Cause::Other;
    for (const auto& entry : kCauses)
        if (entry.code == code) cause = entry.cause;
    return SystemError{cause, systemText(code)};
}

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle) {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE get() const { return handle_; }
    // Closes now, for the error a close can report.
    DWORD close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) ? ERROR_SUCCESS : GetLastError();
    }

private:
    HANDLE handle_;
};

// Others may go on reading, writing and renaming the file meanwhile; a page file is never
// locked by this program.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the open file is; a disk file is a regular file or a folder by its attributes.
void fill(FileInfo& info, HANDLE handle) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_PIPE:
            info.kind = FileKind::NamedPipe;
            return;
        case FILE_TYPE_CHAR:
            info.kind = FileKind::CharacterDevice;
            return;
        case FILE_TYPE_DISK:
            break;
        default:
            info.kind = FileKind::Other;
            return;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(handle, &data)) {
        info.kind = FileKind::Other;
        return;
    }
    info.kind =
        data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
    info.size = qint64(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    const qint64 written =
        qint64(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    info.modifiedNs = (written - kEpochOffset) * 100;
    info.inode = quint64(data.nFileIndexHigh) << 32 | data.nFileIndexLow;
    info.device = data.dwVolumeSerialNumber;
    info.readOnly =
        info.kind == FileKind::Regular && data.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
}

// The path the chain of symbolic links at path ends in, whether or not anything is there.
DWORD resolveLinks(const QString& path, QString& resolved) {
    resolved = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QFileInfo info(resolved);
        if (!info.isSymbolicLink()) return ERROR_SUCCESS;
        resolved = info.symLinkTarget();
        if (resolved.isEmpty()) return ERROR_CANT_RESOLVE_FILENAME;
    }
    return ERROR_CANT_RESOLVE_FILENAME;
}

// A file another program holds open without letting others delete it cannot be replaced, and
// Windows says only "access denied"; asking for the right to delete it tells the two apart.
DWORD whyNotReplaced(const QString& target, DWORD error) {
    if (error != ERROR_ACCESS_DENIED) return error;
    Handle probe(CreateFileW(native(target).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION) return ERROR_SHARING_VIOLATION;
    return error;
}

}  // namespace

Result<FileInfo> lookUp(const QString& path) {
    FileInfo info;
    // Only true symbolic links: junctions, shortcuts and cloud placeholders are not followed here.
    if (QFileInfo(path).isSymbolicLink()) {
        if (resolveLinks(path, info.linkTarget) != ERROR_SUCCESS) {
            info.kind = FileKind::LinkLoop;
            return info;
        }
        info.linkTarget = QFileInfo(info.linkTarget).absoluteFilePath();
    }
    // No access asked: only the kind and the times are read, and no device is woken.
    Handle handle(CreateFileW(native(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return info;
        if (error == ERROR_CANT_RESOLVE_FILENAME) {
            info.kind = FileKind::LinkLoop;
            return info;
        }
        return systemError(error);
    }
    fill(info, handle.get());
    return info;
}

namespace Native {

Result<QString> finalPath(const QString& path) {
    QString target;
    if (const DWORD error = resolveLinks(path, target)) return systemError(error);
    return QFileInfo(target).absoluteFilePath();
}

struct OpenFile::State {
    Handle handle;
};

OpenFile::OpenFile() : state_(std::make_unique<State>()) {}
OpenFile::~OpenFile() = default;

Result<void> OpenFile::open(const QString& path) {
    state_->handle.reset(CreateFileW(native(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!state_->handle.valid()) return systemError(GetLastError());
    return {};
}

Result<FileInfo> OpenFile::info() const {
    FileInfo info;
    fill(info, state_->handle.get());
    return info;
}

Result<qint64> OpenFile::readSome(char* data, qint64 capacity) {
    DWORD n = 0;
    if (!ReadFile(state_->handle.get(), data, DWORD(qMin<qint64>(capacity, 1 << 30)), &n, nullptr))
        return systemError(GetLastError());
    return qint64(n);
}

struct NewFile::State {
    Handle handle;
    QString tempName;  // set once the file is made
    bool renamed = false;

    ~State() {
        // A file open here cannot be deleted.
        if (handle.valid()) handle.close();
        if (!renamed && !tempName.isEmpty()) DeleteFileW(native(tempName).c_str());
    }
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() = default;

Result<void> NewFile::create(const QString& target) {
    const QFileInfo targetInfo(target);
    const auto claimed = claimTemporaryName(
        targetInfo.absolutePath(), targetInfo.fileName(), [&](const QString& path) -> Result<void> {
            state_->handle.reset(CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!state_->handle.valid()) return systemError(GetLastError());
            return {};
        });
    if (!claimed) return claimed.error();
    state_->tempName = claimed.value();
    return {};
}

Result<qint64> NewFile::writeSome(const char* data, qint64 size) {
    DWORD written = 0;
    if (!WriteFile(state_->handle.get(), data, DWORD(qMin<qint64>(size, 1 << 30)), &written,
                   nullptr))
        return systemError(GetLastError());
    return qint64(written);
}

// Ownership and access lists are the folder's, as for any new file.
Result<void> NewFile::keepOwnerAndMode() {
    return {};
}

Result<void> NewFile::flush() {
    if (!FlushFileBuffers(state_->handle.get())) return systemError(GetLastError());
    return {};
}

Result<void> NewFile::close() {
    if (const DWORD error = state_->handle.close()) return systemError(error);
    return {};
}

Result<void> NewFile::renameOver(const QString& target, const FileInfo& now) {
    const std::wstring temp = native(state_->tempName);
    // The attributes a user sets stay. A missing file is only created, never put over one made
    // meanwhile.
    if (now.kind != FileKind::Missing) {
        const DWORD attributes = GetFileAttributesW(native(target).c_str());
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes != INVALID_FILE_ATTRIBUTES && attributes & kKept)
            SetFileAttributesW(temp.c_str(), attributes & kKept);
    }
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (now.kind == FileKind::Missing ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!MoveFileExW(temp.c_str(), native(target).c_str(), flags))
        return systemError(whyNotReplaced(target, GetLastError()));
    state_->renamed = true;
    return {};
}

// Looked at after the rename: NTFS may set the time of the last write only at the close.
Result<FileInfo> NewFile::written(const QString& target) const {
    return lookUp(target);
}

}  // namespace Native

WorkingFolder workingFolder() {
    WorkingFolder folder;
    folder.path = QDir::toNativeSeparators(QDir::currentPath());
    // Windows keeps the working folder from being deleted; a removed drive or share is gone.
    folder.gone = GetFileAttributesW(L".") == INVALID_FILE_ATTRIBUTES;
    return folder;
}

}  // namespace Platform
