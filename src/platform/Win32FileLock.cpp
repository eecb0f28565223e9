#include "FileLock.h"

#include "WindowsErrors.h"

#include <QDir>

#include <windows.h>

namespace Platform {

namespace {

SystemError lockError(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                                : QStringLiteral("error %1").arg(code);
    if (buffer) LocalFree(buffer);
    return WindowsErrors::error(code, text);
}

}  // namespace

struct FileLock::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    QString path;
    ~State() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

SystemResult<std::optional<FileLock>> FileLock::take(const NativePath& path) {
    auto state = std::make_unique<State>();
    state->path = path;
    // Shared, so that another process can open it to try the lock, and remove it.
    state->handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                    GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (state->handle == INVALID_HANDLE_VALUE) return lockError(GetLastError());
    OVERLAPPED whole{};
    if (!LockFileEx(state->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &whole)) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return std::optional<FileLock>();
        return lockError(error);
    }
    return std::optional<FileLock>(FileLock(std::move(state)));
}

void FileLock::removeFile() {
    if (!state_) return;
    // Removed once the handle closes, the lock with it.
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(state_->handle, FileDispositionInfo, &gone, sizeof gone);
    state_.reset();
}

}  // namespace Platform
