/*
 * Words the reasons a page file cannot be read, stored or created, from what the platform layer
 * reports. File kinds and error causes are looked up in two tables of untranslated text, and the
 * functions translate the match and fill in names and sizes. Most failures pass through
 * folderGoneOr, which looks at the folder again and lets its absence outrank the reported cause.
 * Nothing is kept between calls, so each answer rests on the arguments and, where a folder is
 * passed, on the folder's state at that moment.
 */
#include "PageMessages.h"

#include "PageStore.h"

using Platform::Cause;
using Platform::FileInfo;
using Platform::FileKind;

namespace PageMessages {

namespace {

// The sentences for a page name that is not a regular file: the name itself, then a link
// that leads to one.
struct KindText {
    FileKind kind;
    // Takes %1, the page's file name.
    const char* direct;
    // Takes %1 as well, and %2 for the link's target.
    const char* throughLink;
};
// QT_TRANSLATE_NOOP only marks the text for translation; notAFile translates it when it is used,
// through PageStore::tr, so the context named here has to stay "PageStore" or the lookup finds no
// translation. FileKind::LinkLoop has no row because notAFile words it before it searches.
constexpr KindText kKindTexts[] = {
    {FileKind::Folder, QT_TRANSLATE_NOOP("PageStore", "%1 is a folder, not a file"),
     QT_TRANSLATE_NOOP("PageStore", "%1 is a symbolic link to %2, which is a folder, not a file")},
    {FileKind::NamedPipe, QT_TRANSLATE_NOOP("PageStore", "%1 is a named pipe, not a file"),
     QT_TRANSLATE_NOOP("PageStore",
                       "%1 is a symbolic link to %2, which is a named pipe, not a file")},
    {FileKind::Socket, QT_TRANSLATE_NOOP("PageStore", "%1 is a socket, not a file"),
     QT_TRANSLATE_NOOP("PageStore", "%1 is a symbolic link to %2, which is a socket, not a file")},
    {FileKind::CharacterDevice,
     QT_TRANSLATE_NOOP("PageStore", "%1 is a character device, not a file"),
     QT_TRANSLATE_NOOP("PageStore",
                       "%1 is a symbolic link to %2, which is a character device, not a file")},
    {FileKind::BlockDevice, QT_TRANSLATE_NOOP("PageStore", "%1 is a block device, not a file"),
     QT_TRANSLATE_NOOP("PageStore",
                       "%1 is a symbolic link to %2, which is a block device, not a file")},
    {FileKind::Other, QT_TRANSLATE_NOOP("PageStore", "%1 is a special file, not a regular file"),
     QT_TRANSLATE_NOOP("PageStore",
                       "%1 is a symbolic link to %2, which is a special file, not a regular file")},
};

// The causes with words of their own; Cause::NotFound and Cause::CloudFile have sentences of
// their own.
struct CauseText {
    Cause cause;
    const char* text;
};
// Translated on use by causeText, under the same context rule as the table above. A cause added
// without a row still gets a message: systemFailure then quotes the system's own text.
constexpr CauseText kCauseTexts[] = {
    {Cause::NoSpace,
     QT_TRANSLATE_NOOP("PageStore", "there is no space left on the disk; make room and try again")},
    {Cause::NoMoreFiles,
     QT_TRANSLATE_NOOP("PageStore",
                       "the file system can hold no more files, though there is space on the "
                       "disk; delete files you no longer need on it and try again")},
    {Cause::ReadOnlyFileSystem,
     QT_TRANSLATE_NOOP("PageStore", "the disk or file system is read-only")},
    {Cause::Permission,
     QT_TRANSLATE_NOOP("PageStore", "permission denied; the file or its folder does not allow it")},
    {Cause::InUse,
     QT_TRANSLATE_NOOP("PageStore",
                       "the file is in use or locked by another program; close it there and try "
                       "again")},
    {Cause::MountPoint,
     QT_TRANSLATE_NOOP("PageStore",
                       "something is mounted on the file (it is a mount point), and a store "
                       "cannot replace it there; unmount it, or keep the page in another folder")},
    {Cause::ReadOnlyFile,
     QT_TRANSLATE_NOOP("PageStore",
                       "the file is read-only; to allow changes, clear \"Read-only\" in the "
                       "file's Properties (right-click it in Explorer) and try again")},
    {Cause::LinkLoop,
     QT_TRANSLATE_NOOP("PageStore",
                       "it is a symbolic link that leads in a loop (or through too many links)")},
    {Cause::NotAFolder,
     QT_TRANSLATE_NOOP("PageStore", "a part of its path is a file, not a folder")},
    {Cause::TooLarge,
     QT_TRANSLATE_NOOP("PageStore", "the file would be larger than the system allows")},
};

// Empty for a cause without a row, which systemFailure takes as the sign to fall back on the
// system's text.
QString causeText(Cause cause) {
    for (const CauseText& entry : kCauseTexts)
        if (entry.cause == cause) return PageStore::tr(entry.text);
    return {};
}

// The folder gone is the likeliest reason for anything not found; the error alone cannot say.
QString folderGoneOr(const Platform::NativePath& folder, PageError::Action action,
                     const QString& reason) {
    // The folder is looked at now, after the failure, and reason is dropped when it is gone: a
    // "permission denied" from a deleted folder becomes the sentence about the folder.
    return Platform::folderState(folder).gone ? folderGone(action) : reason;
}

// An online-only file, named with the folder its sync provider keeps when the system says.
QString cloudFile(const Platform::SystemError& error) {
    if (error.syncFolder.isEmpty())
        return PageStore::tr(
                   "the file is kept online only and cannot be downloaded now (%1); start the "
                   "sync program or connect to the internet, and try again")
            .arg(error.systemText);
    // Both strings go in with one arg call, so a folder name that contains "%2" stays as it is.
    return PageStore::tr(
               "the file is kept online only, in the synced folder %1, and cannot be downloaded "
               "now (%2); start the program that syncs that folder or connect to the internet, "
               "and try again")
        .arg(error.syncFolder, error.systemText);
}

// Whole megabytes when exact, else rounded up to a tenth, so that a file just over the limit
// never reads as the limit itself.
QString megabytes(qint64 bytes) {
    // A megabyte is 1,000,000 bytes here. 2,000,000 gives "2", while 2,000,001 becomes 2,100,000 /
    // 100,000 = 21 tenths and gives "2.1". The integer division does the rounding up, so the final
    // formatting has only one decimal to print.
    if (bytes % 1'000'000 == 0) return QString::number(bytes / 1'000'000);
    return QString::number(double((bytes + 99'999) / 100'000) / 10, 'f', 1);
}

}  // namespace

// A complete sentence with capital and full stop, unlike the other reasons, which are worded to
// follow the colon in PageError::message.
QString noSuchPage(int page) {
    return PageStore::tr("There is no page %1; pages go from 1 to %2.")
        .arg(page)
        .arg(PageStore::kPageCount);
}

QString folderGone(PageError::Action action) {
    // The window keeps the edits: only putting the folder back, or copying them out, saves them.
    if (action == PageError::Action::Store)
        return PageStore::tr(
            "the folder no longer exists (it was deleted or moved while the program ran); put it "
            "back, or make it again, and store again, or copy the text out with Copy");
    if (action == PageError::Action::Read)
        return PageStore::tr(
            "the folder no longer exists (it was deleted or moved while the program ran); put it "
            "back, or make it again, and choose the page again");
    // Create and None both end here.
    return PageStore::tr(
        "the folder no longer exists (it was deleted or moved while the program ran); put it "
        "back, or make it again, and try again");
}

QString notEnoughMemory() {
    return PageStore::tr("there is not enough memory for it; close other programs and try again");
}

// The two causes without a row in kCauseTexts are handled first, then the table, then the system's
// own text. The action matters only when the folder turns out to be gone, since it picks the
// advice in folderGone.
QString systemFailure(const Platform::NativePath& folder, const Platform::SystemError& error,
                      PageError::Action action) {
    if (error.cause == Cause::NotFound)
        return folderGoneOr(folder, action, PageStore::tr("the file or its folder does not exist"));
    // The one cause answered without looking at the folder.
    if (error.cause == Cause::CloudFile) return cloudFile(error);
    // A deleted folder refuses new files with whatever error the file system picks.
    if (const QString text = causeText(error.cause); !text.isEmpty())
        return folderGoneOr(folder, action, text);
    return folderGoneOr(folder, action,
                        PageStore::tr("the system reports an error (%1)").arg(error.systemText));
}

// Empty for a kind that has no row, such as FileKind::Missing, which missing and linkLeftAlone put
// into words; a caller has to allow for that.
QString notAFile(int page, const FileInfo& info) {
    const QString name = PageStore::pageFileName(page);
    if (info.kind == FileKind::LinkLoop)
        return PageStore::tr(
                   "%1 is a symbolic link that leads in a loop (or through too many links); "
                   "remove it or point it at a file")
            .arg(name);
    for (const KindText& entry : kKindTexts) {
        if (entry.kind != info.kind) continue;
        // An empty linkTarget means the page's name is the odd file itself; otherwise the kind is
        // that of the file the link leads to, and both are named.
        if (info.linkTarget.isEmpty()) return PageStore::tr(entry.direct).arg(name);
        return PageStore::tr(entry.throughLink).arg(name, info.linkTarget);
    }
    return {};
}

QString missing(const Platform::NativePath& folder, int page, const FileInfo& info) {
    // A link was found in the folder, so the folder is not questioned; only its target is absent.
    // Without a link, the missing file may be due to a missing folder, which is checked below.
    if (!info.linkTarget.isEmpty())
        return PageStore::tr("%1 is a symbolic link to %2, which does not exist")
            .arg(PageStore::pageFileName(page), info.linkTarget);
    return folderGoneOr(folder, PageError::Action::Read, PageStore::tr("the file does not exist"));
}

// Does not test whether the file is read-only: whatever is neither FileSystem nor Flag gets the
// words for a file's own attribute or permission, so it is to be called only for a file known to
// refuse writing.
QString readOnly(int page, const FileInfo& info) {
    using By = FileInfo::ReadOnlyBy;
    if (info.readOnlyBy == By::FileSystem) return causeText(Cause::ReadOnlyFileSystem);
    // Kept apart from plain missing write permission because chmod fails on an immutable file too,
    // so the advice further down would not help.
    if (info.readOnlyBy == By::Flag)
        return PageStore::tr(
                   "the file is marked immutable, which keeps everyone from changing it, even "
                   "its owner and root; to allow changes, remove the mark, for example with "
                   "sudo chattr -i %1 in that folder")
            .arg(PageStore::pageFileName(page));
#ifdef Q_OS_WIN
    // The words of a rename that the attribute refused.
    return causeText(Cause::ReadOnlyFile);
#else
    return PageStore::tr(
               "the file is read-only; to allow changes, give yourself write permission on it, "
               "for example with chmod u+w %1 in that folder")
        .arg(PageStore::pageFileName(page));
#endif
}

// Expects a link with its target filled in, and a target that is either missing or empty: each
// kind other than Missing is described as an empty file.
QString linkLeftAlone(int page, const FileInfo& info) {
    const QString name = PageStore::pageFileName(page);
    if (info.kind == FileKind::Missing)
        return PageStore::tr(
                   "%1 is a symbolic link to %2, which does not exist; start-up creates no file "
                   "through a link: point the link at a page file, or remove the link and start "
                   "the program again for a blank page here")
            .arg(name, info.linkTarget);
    return PageStore::tr(
               "%1 is a symbolic link to %2, which is an empty file; start-up fills no file "
               "through a link: point the link at a page file, or remove the link and start the "
               "program again for a blank page here")
        .arg(name, info.linkTarget);
}

// A link whose target lies in a folder that does not exist names it.
QString notReplaced(const Platform::NativePath& folder, int page, const FileInfo& info,
                    const Platform::SystemError& error, PageError::Action action) {
    // The page's own folder is still there, so what was not found must lie on the target's side.
    // For a link pvx2.txt to /data/old/p.txt with no /data/old, the message names that target.
    // When the page's folder is gone as well, systemFailure says so instead.
    if (error.cause == Cause::NotFound && !info.linkTarget.isEmpty() &&
        !Platform::folderState(folder).gone)
        return PageStore::tr("%1 is a symbolic link to %2, in a folder that does not exist")
            .arg(PageStore::pageFileName(page), info.linkTarget);
    return systemFailure(folder, error, action);
}

// The limit can be passed although the size given does not show it. Quoting that size would then
// contradict the message, so the second sentence says only "more than" the limit; its single arg
// fills both places marked %1.
QString fileTooLarge(qint64 size, qint64 limit) {
    if (size > limit)
        return PageStore::tr("the file is %1 MB; a page holds at most %2 MB")
            .arg(megabytes(size), megabytes(limit));
    return PageStore::tr("the file holds more than %1 MB; a page holds at most %1 MB")
        .arg(megabytes(limit));
}

// Expects size to be over limit. With a limit of 1,000,000 bytes and a page of 1,000,001 it reads
// "1.1 MB" against "1 MB", since megabytes rounds up.
QString pageTooLarge(qint64 size, qint64 limit) {
    return PageStore::tr("the page would take %1 MB; a page holds at most %2 MB")
        .arg(megabytes(size), megabytes(limit));
}

// Makes no comparison of its own: the caller has already found that the file differs from the
// stamp, and this only says how. With no file in the stamp, the difference can only be that one
// has appeared, so that case comes first; a file in the stamp and none now means it was deleted,
// and what remains is a change.
QString changed(const PageStamp& stamp, const FileInfo& now) {
    if (!stamp.exists)
        return PageStore::tr(
            "another program created the file since this window last read or stored it");
    if (now.kind == FileKind::Missing)
        return PageStore::tr(
            "another program deleted the file since this window last read or stored it");
    return PageStore::tr(
        "another program changed the file since this window last read or stored it");
}

}  // namespace PageMessages
