#pragma once

#include "FileSystem.h"

#include <QFile>

#include <functional>
#include <memory>
#include <optional>

// The primitives each system gives FileSystem.cpp, which writes the sequences of a read and a
// replacement once. PosixFileSystem.cpp and Win32FileSystem.cpp implement them; only
// claimTemporaryName, pause and the stand-in are FileSystem.cpp's own.
namespace Platform::Native {

// The path the chain of symbolic links at path ends in, whether or not anything is there; the
// path itself when it is no link.
SystemResult<NativePath> finalPath(const NativePath& path);

// The names in the folder that start with a dot, of files, links and anything else; what the
// folder cannot be read for is not reported.
QStringList hiddenNames(const NativePath& folder);
// Removes the file or link at path, reporting nothing.
void removeFile(const NativePath& path);

// Calls claim with random names ".name.vantrelix-" and 12 hex digits in folder until it makes a
// file of one, and gives that name. claim fails with Cause::AlreadyExists when a file of the name
// is there. removeLeftovers knows the names by isTemporaryName.
SystemResult<NativePath> claimTemporaryName(
    const NativePath& folder, const NativePath& name,
    const std::function<SystemResult<void>(const NativePath&)>& claim);

// Whether candidate is a name claimTemporaryName gives beside name.
bool isTemporaryName(const QString& candidate, const QString& name);

// The waits between the tries of what another program may hold up for a moment (a virus
// scanner, the search indexer or a sync tool that has the file open): 1.47 s in all, as
// programs that replace files on Windows wait.
inline constexpr int kRetryWaitsMs[] = {20, 50, 100, 150, 250, 400, 500};

// Sleeps, or tells the stand-in below.
void pause(int ms);

// Calls attempt until it gives anything but an error that may pass, waiting between the tries;
// gives the last result.
template <typename Attempt>
auto retried(Attempt&& attempt) -> decltype(attempt()) {
    for (const int wait : kRetryWaitsMs) {
        auto result = attempt();
        if (result.ok() || !result.error().mayPass) return result;
        pause(wait);
    }
    return attempt();
}

// A test's stand-in for the system at a replacement's rename, on any system: result is asked
// at each try (counted from 0), after the check before the rename, and gives the system's
// answer, or nothing to let the system rename; the waits between tries go to wait instead of
// being slept. Empty outside tests.
struct RenameStandIn {
    std::function<std::optional<SystemError>(int attempt)> result;
    std::function<void(int ms)> wait;
};
void setRenameStandIn(RenameStandIn standIn);

// A file open for reading, closed when it goes.
class OpenFile {
public:
    OpenFile();
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Opens without waiting, so that a pipe or device put in the file's place cannot block.
    SystemResult<void> open(const NativePath& path);
    SystemResult<FileInfo> info() const;
    // At most capacity bytes; 0 at the end.
    SystemResult<qint64> readSome(char* data, qint64 capacity);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A new file beside the one it is to replace. It is removed when it goes, unless it was renamed
// over the old one.
class NewFile {
public:
    NewFile();
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file in target's folder, where no one else can open it by name.
    SystemResult<void> create(const NativePath& target);
    SystemResult<qint64> writeSome(const char* data, qint64 size);
    // The old file's owner and group, where the system allows, its exact mode, and on POSIX its
    // ACL and extended attributes (without them, a mode that raises no one's permission).
    SystemResult<void> keepOwnerAndMode();
    SystemResult<void> flush();
    // Closes the file now, for the error a close can report; a file made without a name gets
    // its temporary name first.
    SystemResult<void> close();
    // now is what lookUp saw at target right before.
    SystemResult<void> renameOver(const NativePath& target, const FileInfo& now);
    // The file as it is after the rename.
    SystemResult<FileInfo> written(const NativePath& target) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Native
