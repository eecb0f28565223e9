#pragma once

#include "Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

// The file calls the page store needs beyond Qt's: the kind of a file looked at without
// opening it, a bounded read that cannot block, a replacement that keeps owner and mode, and
// the system's errors sorted into the causes a message names. FileSystem.cpp writes the read
// and the replacement once, on the primitives of NativeFile.h; PosixFileSystem.cpp and
// Win32FileSystem.cpp implement those and the rest.
// Not QSaveFile: it keeps neither owner and group nor set-ID bits, cannot ask right before the
// rename, and QFile's open waits on a named pipe.
namespace Platform {

// A path as the system's own calls take it: UTF-16 on Windows; bytes elsewhere, which need not
// be valid UTF-8. A QString would replace what is not, and so name another file.
#ifdef Q_OS_WIN
using NativePath = QString;
#else
using NativePath = QByteArray;
#endif

// A path that is valid Unicode, as the system's calls take it; and a path as text, to show or to
// key by (elsewhere than on Windows, bytes not valid in the locale's encoding become replacement
// characters).
#ifdef Q_OS_WIN
inline NativePath nativePath(const QString& path) {
    return path;
}
inline QString pathText(const NativePath& path) {
    return path;
}
#else
inline NativePath nativePath(const QString& path) {
    return QFile::encodeName(path);
}
inline QString pathText(const NativePath& path) {
    return QFile::decodeName(path);
}
#endif

enum class FileKind {
    Missing,  // nothing there, or a symbolic link to nothing
    Regular,
    Folder,
    NamedPipe,
    Socket,
    CharacterDevice,
    BlockDevice,
    LinkLoop,  // symbolic links that lead back to themselves (or too many of them)
    Other,
};

enum class Cause {
    NotFound,
    NoSpace,
    NoMoreFiles,  // room on the disk, but the file system can hold no more files (inodes)
    ReadOnlyFileSystem,
    Permission,
    InUse,         // another program holds or locks the file
    MountPoint,    // something is mounted on the file, which a rename cannot replace
    ReadOnlyFile,  // the file's own read-only attribute (Windows)
    CloudFile,     // an online-only file that its sync provider cannot fetch now
    LinkLoop,
    NotAFolder,  // a part of the path is a file
    TooLarge,    // over the file size limit of the process or the file system
    AlreadyExists,
    Other,
};

struct SystemError {
    SystemError() = default;
    SystemError(Cause cause, QString systemText)
        : cause(cause), systemText(std::move(systemText)) {}

    Cause cause = Cause::Other;
    QString systemText;  // the system's own words
    // Another program may let go of the file in a moment (a virus scanner, the search indexer,
    // a sync tool): worth another try.
    bool mayPass = false;
    QString syncFolder;  // for CloudFile: the folder the sync provider keeps, when it is known
};

// A value (or nothing, for SystemResult<void>), or the system's error.
template <typename T>
using SystemResult = Expected<T, SystemError>;

// What a path names, following symbolic links.
struct FileInfo {
    FileKind kind = FileKind::Missing;
    qint64 size = -1;
    qint64 modifiedNs = 0;  // since the epoch
    quint64 inode = 0;      // the file index on Windows
    quint64 device = 0;     // the volume serial number on Windows
    // A regular file the user running the program may not write; for root, whom permissions do
    // not stop, one whose mode lets no one write it; on Windows one with the read-only attribute.
    // Users make a page read-only to keep it as it is.
    bool readOnly = false;
    enum class ReadOnlyBy {
        Mode,        // its permissions (or its read-only attribute on Windows)
        Flag,        // its immutable flag, which binds root too
        FileSystem,  // it is on a file system mounted read-only (or a read-only mount of it)
    };
    ReadOnlyBy readOnlyBy = ReadOnlyBy::Mode;  // when readOnly
    // Where the symbolic link at the path finally leads, as the system follows it, even when
    // nothing is there; empty when the path is no link. For messages only: it may not spell
    // the name exactly.
    QString linkTarget;
};

// Looks at the file without opening it. Missing and LinkLoop are kinds, not errors.
SystemResult<FileInfo> lookUp(const NativePath& path);

struct ReadResult {
    FileInfo info;     // of the open file, or of the path when it could not be opened
    QByteArray bytes;  // empty unless info.kind is Regular and the file is within the limit
    bool overLimit = false;
};

// Opens the file for reading without waiting (a pipe or device put in its place after lookUp
// cannot block) and reads it only when the open file is a regular file of at most maxBytes;
// reading stops after maxBytes also when the size it gave was wrong or the file grows.
SystemResult<ReadResult> readRegularFile(const NativePath& path, qint64 maxBytes);

struct ReplaceResult {
    bool refused = false;  // beforeReplace said no; nothing was changed
    FileInfo written;      // the new file, when it replaced the old one
};

// Whether a replacement follows a symbolic link at the path.
enum class FollowLinks {
    Yes,  // the file the links lead to is replaced, as the system follows them; the links stay
    No,   // only a file at the path itself, in its folder; a link found there is left alone
          // and the replacement refused
};

// Writes bytes into a new file beside the one to be replaced, gives it the old file's owner
// and group where the system allows, its exact mode and its ACL and extended attributes (or a
// mode that raises no one's permission), and renames it over the old file,
// unless beforeReplace, asked right before the rename with what is there then, says no. On any
// failure the old file is left as it was.
SystemResult<ReplaceResult> replaceFile(const NativePath& path, QByteArrayView bytes,
                                        const std::function<bool(const FileInfo&)>& beforeReplace,
                                        FollowLinks follow = FollowLinks::Yes);

// A replacement whose check, asked as beforeReplace is, gives why it says no: nothing to go
// ahead, or a refusal, which the result hands back.
template <typename Refusal>
struct CheckedReplaceResult {
    // What the check said, when nothing was changed; also nothing when a link found in place
    // was left alone without asking it (FollowLinks::No).
    std::optional<Refusal> refusal;
    FileInfo written;  // the new file, when it replaced the old one
};

template <typename Check,
          typename Refusal = typename std::invoke_result_t<Check, const FileInfo&>::value_type>
SystemResult<CheckedReplaceResult<Refusal>> replaceChecked(const NativePath& path,
                                                           QByteArrayView bytes, Check check,
                                                           FollowLinks follow = FollowLinks::Yes) {
    CheckedReplaceResult<Refusal> result;
    auto replaced = replaceFile(
        path, bytes,
        [&](const FileInfo& now) {
            result.refusal = check(now);
            return !result.refusal;
        },
        follow);
    if (!replaced) return std::move(replaced.error());
    result.written = std::move(replaced.value().written);
    return result;
}

#ifndef Q_OS_WIN
// The same for a name that is valid Unicode, as tests and tools give it.
inline SystemResult<FileInfo> lookUp(const QString& path) {
    return lookUp(nativePath(path));
}
inline SystemResult<ReadResult> readRegularFile(const QString& path, qint64 maxBytes) {
    return readRegularFile(nativePath(path), maxBytes);
}
inline SystemResult<ReplaceResult> replaceFile(
    const QString& path, QByteArrayView bytes,
    const std::function<bool(const FileInfo&)>& beforeReplace,
    FollowLinks follow = FollowLinks::Yes) {
    return replaceFile(nativePath(path), bytes, beforeReplace, follow);
}
#endif

// Removes the new files that replacements of the file names in the folder left when the
// program was killed before their rename, where the file system makes no unnamed files: regular
// files named as replaceFile names them, unchanged for ten minutes, so that one a second window
// is writing now stays. Links, folders and other names are not touched; nothing is reported.
void removeLeftovers(const NativePath& folder, const QStringList& names);

// The name in the folder, as the system's calls take it.
NativePath pathIn(const NativePath& folder, const QString& name);

// A path as the user knows it, for messages: Windows' long-path prefix \\?\ (\\?\UNC\ for a
// share) left out, the system's separators. The prefix stays in what the system's calls take.
QString shownPath(const QString& path);

struct FolderState {
    QString path;       // absolute, for messages, with the system's separators
    bool gone = false;  // deleted or moved away while the program runs
};

FolderState folderState(const NativePath& folder);

// The full path of the working folder; as it was, when it is gone and the system still knows.
NativePath workingFolder();

// The full path of the folder, with the symbolic links on the way resolved where the system
// does, when this process may read it and go into it. The working folder stays as it is.
// Cause::NotAFolder only when the path names a file; a file on the way is Cause::NotFound.
SystemResult<NativePath> openFolder(const NativePath& folder);

// Makes a folder that holds nothing of the user's the working folder, so that the one the
// program was started in is not kept busy: a drive cannot be ejected or unmounted, and on
// Windows the folder cannot be renamed, while a program works in it.
void leaveWorkingFolder();

}  // namespace Platform
