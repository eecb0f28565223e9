#pragma once

#include "FileSystem.h"

#include <memory>
#include <optional>

namespace Platform {

// An exclusive lock on a file that the system lets go of when the process ends, however it
// ends (a crash, SIGKILL, TerminateProcess): whether a lock can be taken tells whether the
// process that took it is still running. The file is made, for the owner alone, when missing; a
// symbolic link in its place is not followed.
class FileLock {
public:
    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    ~FileLock();

    // The lock, or nothing when another process, or another FileLock of this one, holds it.
    static SystemResult<std::optional<FileLock>> take(const NativePath& path);

    // Removes the file while the lock is still held, then lets go of it.
    void removeFile();

private:
    struct State;
    explicit FileLock(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Platform
