#include "FileSystem.h"

#include "NativeFile.h"
#include "WindowsErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstring>
#include <vector>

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

// The rules are written by number; these are the numbers Windows uses.
static_assert(WindowsErrors::FileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(WindowsErrors::PathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(WindowsErrors::AccessDenied == ERROR_ACCESS_DENIED);
static_assert(WindowsErrors::WriteProtect == ERROR_WRITE_PROTECT);
static_assert(WindowsErrors::SharingViolation == ERROR_SHARING_VIOLATION);
static_assert(WindowsErrors::LockViolation == ERROR_LOCK_VIOLATION);
static_assert(WindowsErrors::HandleDiskFull == ERROR_HANDLE_DISK_FULL);
static_assert(WindowsErrors::FileExists == ERROR_FILE_EXISTS);
static_assert(WindowsErrors::DiskFull == ERROR_DISK_FULL);
static_assert(WindowsErrors::AlreadyExists == ERROR_ALREADY_EXISTS);
static_assert(WindowsErrors::FileTooLarge == ERROR_FILE_TOO_LARGE);
static_assert(WindowsErrors::Directory == ERROR_DIRECTORY);
static_assert(WindowsErrors::UserMappedFile == ERROR_USER_MAPPED_FILE);
static_assert(WindowsErrors::CantResolveFilename == ERROR_CANT_RESOLVE_FILENAME);

SystemError systemError(DWORD code, const WindowsErrors::Seen& seen = {}) {
    return WindowsErrors::error(code, systemText(code), seen);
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

// The cloud files API of Windows 10 1709 and later, with which OneDrive, Dropbox and the like
// keep files online only; loaded when first needed, as mingw-w64 declares none of it. The basic
// class (0) of CfGetSyncRootInfoByPath gives only the file ID of the sync root.
using GetSyncRootInfoByPath = HRESULT(WINAPI*)(LPCWSTR path, int infoClass, void* info,
                                               DWORD length, DWORD* returned);
constexpr int kSyncRootBasicInfo = 0;

GetSyncRootInfoByPath syncRootInfoCall() {
    const HMODULE library = LoadLibraryExW(L"cldapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return nullptr;
    return reinterpret_cast<GetSyncRootInfoByPath>(
        reinterpret_cast<void*>(GetProcAddress(library, "CfGetSyncRootInfoByPath")));
}

// The path of an open file or folder, as Explorer shows it.
QString pathOf(HANDLE handle) {
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, name.data(), DWORD(name.size()), VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return shownPath(QString::fromStdWString(name));
        }
        name.resize(length);
    }
    return {};
}

// The folder that a sync provider keeps the file in, or empty when the system does not say.
QString syncFolderOf(const QString& path) {
    static const GetSyncRootInfoByPath getInfo = syncRootInfoCall();
    if (!getInfo) return {};
    LARGE_INTEGER rootId{};
    DWORD returned = 0;
    if (FAILED(
            getInfo(native(path).c_str(), kSyncRootBasicInfo, &rootId, sizeof rootId, &returned)))
        return {};
    // Any handle on the volume lets the root be opened by its ID.
    Handle folder(CreateFileW(native(QFileInfo(path).absolutePath()).c_str(), 0, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) return {};
    FILE_ID_DESCRIPTOR id{};
    id.dwSize = sizeof id;
    id.Type = FileIdType;
    id.FileId = rootId;
    Handle root(OpenFileById(folder.get(), &id, 0, kShareAll, nullptr, FILE_FLAG_BACKUP_SEMANTICS));
    if (!root.valid()) return {};
    return pathOf(root.get());
}

// The error of a call on path; an online-only file's names the folder of its sync provider.
SystemError fileError(DWORD code, const QString& path, const WindowsErrors::Seen& seen = {}) {
    SystemError error = systemError(code, seen);
    if (error.cause == Cause::CloudFile) error.syncFolder = syncFolderOf(path);
    return error;
}

// Whether another program has the file open: a handle that shares nothing cannot be had then.
// It asks to read, and reads nothing.
bool heldOpen(const QString& path) {
    Handle probe(CreateFileW(native(path).c_str(), FILE_READ_DATA, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

// Windows says only "access denied" when another program has the page or the new file open,
// as when the folder's permissions refuse.
SystemError whyNotRenamed(DWORD code, const QString& temp, const QString& target) {
    WindowsErrors::Seen seen{.renaming = true};
    if (code == ERROR_ACCESS_DENIED) seen.heldOpen = heldOpen(target) || heldOpen(temp);
    return fileError(code, target, seen);
}

// FILE_RENAME_INFO as Windows 10 1607 declares it, with Flags in place of ReplaceIfExists, and
// the class and the flags that take it. mingw-w64 leaves the class out below a _WIN32_WINNT of
// 0x0A000002 (and numbers the classes after it wrongly then); the flags and the member it gives
// only by the accident of a macro it never defines.
struct RenameInfoEx {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;  // in bytes, without the closing zero
    WCHAR fileName[1];
};
static_assert(offsetof(RenameInfoEx, fileName) == offsetof(FILE_RENAME_INFO, FileName));
constexpr auto kFileRenameInfoEx = FILE_INFO_BY_HANDLE_CLASS(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// Renames the open file to target (a full path) with POSIX semantics: a page that other programs
// have open is replaced all the same when they let it be deleted, as virus scanners, the
// indexer and sync tools do; they keep reading the old file.
DWORD renamePosix(HANDLE file, const QString& target, bool replace) {
    const std::wstring name = native(target);
    const DWORD nameBytes = DWORD(name.size() * sizeof(wchar_t));
    const size_t size = offsetof(RenameInfoEx, fileName) + nameBytes + sizeof(wchar_t);
    std::vector<quint64> buffer((size + sizeof(quint64) - 1) / sizeof(quint64));
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->flags = kRenamePosixSemantics | (replace ? kRenameReplaceIfExists : 0);
    info->rootDirectory = nullptr;
    info->fileNameLength = nameBytes;
    std::memcpy(info->fileName, name.c_str(), nameBytes + sizeof(wchar_t));
    return SetFileInformationByHandle(file, kFileRenameInfoEx, info, DWORD(size)) ? ERROR_SUCCESS
                                                                                  : GetLastError();
}

// What Windows answers where there is no such rename: before Windows 10 1607, on FAT and exFAT,
// on some network shares.
bool noPosixRename(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

SystemResult<FileInfo> lookUp(const QString& path) {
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
        return fileError(error, path);
    }
    fill(info, handle.get());
    return info;
}

namespace Native {

SystemResult<QString> finalPath(const QString& path) {
    QString target;
    if (const DWORD error = resolveLinks(path, target)) return systemError(error);
    return QFileInfo(target).absoluteFilePath();
}

QStringList hiddenNames(const QString& folder) {
    QStringList names;
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(native(pathIn(folder, QStringLiteral(".*"))).c_str(), FindExInfoBasic,
                         &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.cFileName[0] == L'.') names << QString::fromWCharArray(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void removeFile(const QString& path) {
    DeleteFileW(native(path).c_str());
}

struct OpenFile::State {
    Handle handle;
    QString path;
};

OpenFile::OpenFile() : state_(std::make_unique<State>()) {}
OpenFile::~OpenFile() = default;

SystemResult<void> OpenFile::open(const QString& path) {
    state_->path = path;
    // A program that lets no one read the file meanwhile may be done with it in a moment.
    return retried([&]() -> SystemResult<void> {
        state_->handle.reset(CreateFileW(native(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!state_->handle.valid()) return fileError(GetLastError(), path);
        return {};
    });
}

SystemResult<FileInfo> OpenFile::info() const {
    FileInfo info;
    fill(info, state_->handle.get());
    return info;
}

SystemResult<qint64> OpenFile::readSome(char* data, qint64 capacity) {
    DWORD n = 0;
    if (!ReadFile(state_->handle.get(), data, DWORD(qMin<qint64>(capacity, 1 << 30)), &n, nullptr))
        return fileError(GetLastError(), state_->path);
    return qint64(n);
}

struct NewFile::State {
    Handle handle;
    QString tempName;  // set once the file is made
    bool renamed = false;

    ~State() {
        // A file open here cannot be deleted.
        if (handle.valid()) handle.close();
        if (renamed || tempName.isEmpty()) return;
        // A virus scanner may be reading the new file; it is removed once the scanner lets go.
        const std::wstring name = native(tempName);
        retried([&]() -> SystemResult<void> {
            if (DeleteFileW(name.c_str())) return {};
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) return {};
            return systemError(error, {.renaming = true});
        });
    }
};

NewFile::NewFile() : state_(std::make_unique<State>()) {}
NewFile::~NewFile() = default;

SystemResult<void> NewFile::create(const QString& target) {
    const QFileInfo targetInfo(target);
    const auto claimed = claimTemporaryName(
        targetInfo.absolutePath(), targetInfo.fileName(),
        [&](const QString& path) -> SystemResult<void> {
            // Hidden, and kept out of the search index, until it takes the page's place.
            state_->handle.reset(
                CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr));
            if (!state_->handle.valid()) return fileError(GetLastError(), path);
            return {};
        });
    if (!claimed) return claimed.error();
    state_->tempName = claimed.value();
    return {};
}

SystemResult<qint64> NewFile::writeSome(const char* data, qint64 size) {
    DWORD written = 0;
    if (!WriteFile(state_->handle.get(), data, DWORD(qMin<qint64>(size, 1 << 30)), &written,
                   nullptr))
        return fileError(GetLastError(), state_->tempName);
    return qint64(written);
}

// Ownership and access lists are the folder's, as for any new file.
SystemResult<void> NewFile::keepOwnerAndMode() {
    return {};
}

SystemResult<void> NewFile::flush() {
    if (!FlushFileBuffers(state_->handle.get())) return fileError(GetLastError(), state_->tempName);
    return {};
}

SystemResult<void> NewFile::close() {
    if (const DWORD error = state_->handle.close()) return fileError(error, state_->tempName);
    return {};
}

SystemResult<void> NewFile::renameOver(const QString& target, const FileInfo& now) {
    const QString& temp = state_->tempName;
    // A missing file is only created, never put over one made meanwhile.
    const bool replace = now.kind != FileKind::Missing;
    // The attributes a user sets stay; the archive bit tells backup programs of the change.
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (replace) {
        const DWORD old = GetFileAttributesW(native(target).c_str());
        if (old != INVALID_FILE_ATTRIBUTES) {
            if (old & FILE_ATTRIBUTE_READONLY)
                return systemError(ERROR_ACCESS_DENIED, {.renaming = true, .readOnly = true});
            attributes |= old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        }
    }
    // Written to as well, for the flush after the rename.
    Handle file(CreateFileW(native(temp).c_str(), DELETE | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) return whyNotRenamed(GetLastError(), temp, target);
    FILE_BASIC_INFO basic{};  // times of 0 are left as they are
    basic.FileAttributes = attributes;
    if (!SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        const DWORD error = GetLastError();
        file.close();
        return whyNotRenamed(error, temp, target);
    }
    DWORD error = renamePosix(file.get(), target, replace);
    // The rename is in the volume's log, not yet on the disk; NTFS writes the log out with the
    // file's flush, as MOVEFILE_WRITE_THROUGH below waits for it. A failed flush leaves the file
    // in place all the same.
    if (error == ERROR_SUCCESS) FlushFileBuffers(file.get());
    file.close();
    if (noPosixRename(error)) {
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        error = MoveFileExW(native(temp).c_str(), native(target).c_str(), flags) ? ERROR_SUCCESS
                                                                                 : GetLastError();
    }
    if (error != ERROR_SUCCESS) return whyNotRenamed(error, temp, target);
    state_->renamed = true;
    return {};
}

// Looked at after the rename: NTFS may set the time of the last write only at the close.
SystemResult<FileInfo> NewFile::written(const QString& target) const {
    return lookUp(target);
}

}  // namespace Native

FolderState folderState(const QString& folder) {
    // A removed drive or share is gone as a deleted or renamed folder is.
    const DWORD attributes = GetFileAttributesW(native(folder).c_str());
    return FolderState{shownPath(folder), attributes == INVALID_FILE_ATTRIBUTES ||
                                              !(attributes & FILE_ATTRIBUTE_DIRECTORY)};
}

QString workingFolder() {
    return QDir::toNativeSeparators(QDir::currentPath());
}

SystemResult<QString> openFolder(const QString& folder) {
    const std::wstring name = native(folder);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return systemError(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return systemError(ERROR_DIRECTORY);
    // Opened as the system opens a working folder, and closed again: nothing holds it.
    Handle opened(CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened.valid()) return systemError(GetLastError());
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFullPathNameW(name.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0) return systemError(GetLastError());
        if (length < full.size()) {
            full.resize(length);
            return QString::fromStdWString(full);
        }
        full.resize(length);
    }
    return systemError(ERROR_BUFFER_OVERFLOW);
}

void leaveWorkingFolder() {
    // Windows holds the working folder open: a drive there cannot be ejected, nor the folder
    // renamed. The system folder is always there.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) SetCurrentDirectoryW(system);
}

}  // namespace Platform
