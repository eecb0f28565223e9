#include "FileSystem.h"

#include "BoundedRead.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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

SystemError systemError(DWORD code) {
    Cause cause = Cause::Other;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            cause = Cause::NotFound;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            cause = Cause::NoSpace;
            break;
        case ERROR_WRITE_PROTECT:
            cause = Cause::ReadOnlyFileSystem;
            break;
        case ERROR_ACCESS_DENIED:
            cause = Cause::Permission;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            cause = Cause::InUse;
            break;
        case ERROR_CANT_RESOLVE_FILENAME:
            cause = Cause::LinkLoop;
            break;
        case ERROR_DIRECTORY:
            cause = Cause::NotAFolder;
            break;
        case ERROR_FILE_TOO_LARGE:
            cause = Cause::TooLarge;
            break;
        default:
            break;
    }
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

DWORD writeAll(HANDLE handle, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr)) return GetLastError();
        data += written;
        left -= written;
    }
    return ERROR_SUCCESS;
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

std::optional<SystemError> lookUp(const QString& path, FileInfo& info) {
    info = FileInfo{};
    // Only true symbolic links: junctions, shortcuts and cloud placeholders are not followed here.
    if (QFileInfo(path).isSymbolicLink()) {
        if (resolveLinks(path, info.linkTarget) != ERROR_SUCCESS) {
            info.kind = FileKind::LinkLoop;
            return std::nullopt;
        }
        info.linkTarget = QFileInfo(info.linkTarget).absoluteFilePath();
    }
    // No access asked: only the kind and the times are read, and no device is woken.
    Handle handle(CreateFileW(native(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
        if (error == ERROR_CANT_RESOLVE_FILENAME) {
            info.kind = FileKind::LinkLoop;
            return std::nullopt;
        }
        return systemError(error);
    }
    fill(info, handle.get());
    return std::nullopt;
}

std::optional<SystemError> readRegularFile(const QString& path, qint64 maxBytes,
                                           ReadResult& result) {
    result = ReadResult{};
    Handle handle(CreateFileW(native(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        // A folder cannot be opened this way; say what it is.
        if (!lookUp(path, result.info) && result.info.kind != FileKind::Regular &&
            (result.info.kind != FileKind::Missing || error == ERROR_FILE_NOT_FOUND ||
             error == ERROR_PATH_NOT_FOUND))
            return std::nullopt;
        return systemError(error);
    }
    // A pipe or a device put in the file's place is never read: a read could wait for ever.
    fill(result.info, handle.get());
    if (result.info.kind != FileKind::Regular) return std::nullopt;
    if (result.info.size > maxBytes) {
        result.overLimit = true;
        return std::nullopt;
    }

    return readBounded<SystemError>(
        result.info.size, maxBytes, result.bytes, result.overLimit,
        [&](char* data, qint64 capacity, qint64& got) -> std::optional<SystemError> {
            DWORD n = 0;
            if (!ReadFile(handle.get(), data, DWORD(qMin<qint64>(capacity, 1 << 30)), &n, nullptr))
                return systemError(GetLastError());
            got = n;
            return std::nullopt;
        });
}

std::optional<SystemError> replaceFile(const QString& path, QByteArrayView bytes,
                                       const std::function<bool(const FileInfo&)>& beforeReplace,
                                       ReplaceResult& result) {
    result = ReplaceResult{};
    QString target;
    if (const DWORD error = resolveLinks(path, target)) return systemError(error);
    target = QFileInfo(target).absoluteFilePath();
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QString name = targetInfo.fileName();

    QString temp;
    Handle handle;
    for (int attempt = 0; attempt < 100 && !handle.valid(); ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
        temp = QStringLiteral("%1/.%2.%3").arg(folder, name, suffix);
        handle.reset(CreateFileW(native(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.valid() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!handle.valid()) return systemError(GetLastError());
    const auto failed = [&](DWORD error) {
        if (handle.valid()) handle.close();
        DeleteFileW(native(temp).c_str());
        return systemError(error);
    };

    if (const DWORD error = writeAll(handle.get(), bytes)) return failed(error);
    if (!FlushFileBuffers(handle.get())) return failed(GetLastError());
    if (const DWORD error = handle.close()) return failed(error);

    FileInfo now;
    if (auto error = lookUp(target, now)) {
        DeleteFileW(native(temp).c_str());
        return error;
    }
    if (beforeReplace && !beforeReplace(now)) {
        DeleteFileW(native(temp).c_str());
        result.refused = true;
        return std::nullopt;
    }
    // The attributes a user sets stay; ownership and access lists are the folder's, as for
    // any new file. A missing file is only created, never put over one made meanwhile.
    if (now.kind != FileKind::Missing) {
        const DWORD attributes = GetFileAttributesW(native(target).c_str());
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes != INVALID_FILE_ATTRIBUTES && attributes & kKept)
            SetFileAttributesW(native(temp).c_str(), attributes & kKept);
    }
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (now.kind == FileKind::Missing ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!MoveFileExW(native(temp).c_str(), native(target).c_str(), flags))
        return failed(whyNotReplaced(target, GetLastError()));
    // Looked at after the rename: NTFS may set the time of the last write only at the close.
    if (auto error = lookUp(target, result.written)) return error;
    return std::nullopt;
}

WorkingFolder workingFolder() {
    WorkingFolder folder;
    folder.path = QDir::toNativeSeparators(QDir::currentPath());
    // Windows keeps the working folder from being deleted; a removed drive or share is gone.
    folder.gone = GetFileAttributesW(L".") == INVALID_FILE_ATTRIBUTES;
    return folder;
}

}  // namespace Platform
