#include "PageStore.h"

#include "FileSystem.h"
#include "PageFormat.h"

#include <QCryptographicHash>

#include <new>

using Platform::FileInfo;
using Platform::FileKind;

namespace {

// The sentences for a page name that is not a regular file: the name itself, then a link
// that leads to one.
struct KindText {
    FileKind kind;
    const char* direct;
    const char* throughLink;
};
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

// What a system error means for the user; the system's own words only for the rest.
struct CauseText {
    Platform::Cause cause;
    const char* text;
};
constexpr CauseText kCauseTexts[] = {
    {Platform::Cause::NotFound, QT_TRANSLATE_NOOP("PageStore", "the file does not exist")},
    {Platform::Cause::NoSpace,
     QT_TRANSLATE_NOOP("PageStore", "there is no space left on the disk; make room and try again")},
    {Platform::Cause::ReadOnlyFileSystem,
     QT_TRANSLATE_NOOP("PageStore", "the disk or file system is read-only")},
    {Platform::Cause::Permission,
     QT_TRANSLATE_NOOP("PageStore", "permission denied; the file or its folder does not allow it")},
    {Platform::Cause::InUse,
     QT_TRANSLATE_NOOP("PageStore",
                       "the file is in use or locked by another program; close it there and try "
                       "again")},
    {Platform::Cause::LinkLoop,
     QT_TRANSLATE_NOOP("PageStore",
                       "it is a symbolic link that leads in a loop (or through too many links)")},
    {Platform::Cause::NotAFolder,
     QT_TRANSLATE_NOOP("PageStore", "a part of its path is a file, not a folder")},
    {Platform::Cause::TooLarge,
     QT_TRANSLATE_NOOP("PageStore", "the file would be larger than the system allows")},
};

bool isPage(int page) {
    return page >= 1 && page <= PageStore::kPageCount;
}

PageError noSuchPage(int page) {
    PageError error;
    error.reason = PageStore::tr("There is no page %1; pages go from 1 to %2.")
                       .arg(page)
                       .arg(PageStore::kPageCount);
    return error;
}

PageError pageError(int page, PageError::Action action, const QString& reason,
                    PageError::Kind kind = PageError::Kind::Failed) {
    return PageError{page,   PageStore::pageFileName(page), reason, kind,
                     action, Platform::workingFolder().path};
}

// The folder gone is the likeliest reason for anything not found; the error alone cannot say.
QString folderGoneOr(const QString& reason) {
    if (Platform::workingFolder().gone)
        return PageStore::tr(
            "the folder no longer exists (it was deleted or moved while the program ran); "
            "start the program again in a folder that exists");
    return reason;
}

QString causeText(const Platform::SystemError& error) {
    if (error.cause == Platform::Cause::NotFound)
        return folderGoneOr(PageStore::tr("the file or its folder does not exist"));
    // A deleted folder refuses new files with whatever error the file system picks.
    for (const CauseText& entry : kCauseTexts)
        if (entry.cause == error.cause) return folderGoneOr(PageStore::tr(entry.text));
    return folderGoneOr(PageStore::tr("the system reports an error (%1)").arg(error.systemText));
}

// Whole megabytes when exact, else rounded up to a tenth, so that a file just over the limit
// never reads as the limit itself.
QString megabytes(qint64 bytes) {
    if (bytes % 1'000'000 == 0) return QString::number(bytes / 1'000'000);
    return QString::number(double((bytes + 99'999) / 100'000) / 10, 'f', 1);
}

// Why a page name that is not a regular file (or nothing) cannot hold a page; empty when it
// can.
QString kindProblem(int page, const FileInfo& info) {
    const QString name = PageStore::pageFileName(page);
    if (info.kind == FileKind::LinkLoop)
        return PageStore::tr(
                   "%1 is a symbolic link that leads in a loop (or through too many links); "
                   "remove it or point it at a file")
            .arg(name);
    for (const KindText& entry : kKindTexts) {
        if (entry.kind != info.kind) continue;
        if (info.linkTarget.isEmpty()) return PageStore::tr(entry.direct).arg(name);
        return PageStore::tr(entry.throughLink).arg(name, info.linkTarget);
    }
    return {};
}

QString missingText(int page, const FileInfo& info) {
    if (!info.linkTarget.isEmpty())
        return PageStore::tr("%1 is a symbolic link to %2, which does not exist")
            .arg(PageStore::pageFileName(page), info.linkTarget);
    return folderGoneOr(PageStore::tr("the file does not exist"));
}

// A failed replacement; a link whose target lies in a folder that does not exist names it.
QString replaceFailure(int page, const FileInfo& info, const Platform::SystemError& error) {
    if (error.cause == Platform::Cause::NotFound && !info.linkTarget.isEmpty() &&
        !Platform::workingFolder().gone)
        return PageStore::tr("%1 is a symbolic link to %2, in a folder that does not exist")
            .arg(PageStore::pageFileName(page), info.linkTarget);
    return causeText(error);
}

QString tooLarge(qint64 size, qint64 limit) {
    if (size > limit)
        return PageStore::tr("the file is %1 MB; a page holds at most %2 MB")
            .arg(megabytes(size), megabytes(limit));
    return PageStore::tr("the file holds more than %1 MB; a page holds at most %1 MB")
        .arg(megabytes(limit));
}

QString notEnoughMemory() {
    return PageStore::tr("there is not enough memory for it; close other programs and try again");
}

QByteArray sha256(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

PageStamp stampOf(const FileInfo& info, QByteArrayView bytes) {
    return PageStamp{true, info.size, info.modifiedNs, info.inode, info.device, sha256(bytes)};
}

// Whether what is at the path now looks like the stamped file, short of its bytes.
bool sameOutside(const PageStamp& stamp, const FileInfo& now) {
    if (!stamp.exists) return now.kind == FileKind::Missing;
    return now.kind == FileKind::Regular && now.size == stamp.size &&
           now.modifiedNs == stamp.modifiedNs && now.inode == stamp.inode &&
           now.device == stamp.device;
}

QString changedText(const PageStamp& stamp, const FileInfo& now) {
    if (!stamp.exists)
        return PageStore::tr(
            "another program created the file since this window last read or stored it");
    if (now.kind == FileKind::Missing)
        return PageStore::tr(
            "another program deleted the file since this window last read or stored it");
    return PageStore::tr(
        "another program changed the file since this window last read or stored it");
}

Result<PageRecord> load(int page, qint64 limit, PageStamp* stamp) {
    const auto failed = [page](const QString& why) {
        return pageError(page, PageError::Action::Read, why);
    };
    const QString name = PageStore::pageFileName(page);
    const auto looked = Platform::lookUp(name);
    if (!looked) return failed(causeText(looked.error()));
    const FileInfo& info = looked.value();
    if (info.kind == FileKind::Missing) return failed(missingText(page, info));
    if (const QString problem = kindProblem(page, info); !problem.isEmpty()) return failed(problem);
    if (info.size > limit) return failed(tooLarge(info.size, limit));

    auto opened = Platform::readRegularFile(name, limit);
    if (!opened) return failed(causeText(opened.error()));
    Platform::ReadResult& read = opened.value();
    // Checked again on the open file: another one may have been put in its place meanwhile.
    read.info.linkTarget = info.linkTarget;
    if (read.info.kind == FileKind::Missing) return failed(missingText(page, read.info));
    if (const QString problem = kindProblem(page, read.info); !problem.isEmpty())
        return failed(problem);
    if (read.overLimit) return failed(tooLarge(read.info.size, limit));

    auto record = PageFormat::readPage(read.bytes);
    if (!record) return failed(record.error().reason);
    if (stamp) *stamp = stampOf(read.info, read.bytes);
    return record;
}

Result<void> save(int page, const PageRecord& record, qint64 limit, const PageStamp* expected,
                  PageStamp* written) {
    const auto failed = [page](const QString& why, PageError::Kind kind = PageError::Kind::Failed) {
        return pageError(page, PageError::Action::Store, why, kind);
    };
    const auto bytes = PageFormat::writePage(record);
    if (!bytes) return failed(bytes.error().reason);
    // What is stored must load again.
    if (bytes.value().size() > limit)
        return failed(PageStore::tr("the page would take %1 MB; a page holds at most %2 MB")
                          .arg(megabytes(bytes.value().size()), megabytes(limit)));

    const QString name = PageStore::pageFileName(page);
    const auto looked = Platform::lookUp(name);
    if (!looked) return failed(causeText(looked.error()));
    const FileInfo& info = looked.value();
    if (const QString problem = kindProblem(page, info); !problem.isEmpty()) return failed(problem);
    if (expected) {
        if (!sameOutside(*expected, info))
            return failed(changedText(*expected, info), PageError::Kind::ChangedOnDisk);
        // Same size and time within the clock's tick can still be new bytes.
        if (expected->exists) {
            const auto current = Platform::readRegularFile(name, limit);
            if (!current) return failed(causeText(current.error()));
            const Platform::ReadResult& now = current.value();
            if (now.overLimit || now.info.kind != FileKind::Regular ||
                sha256(now.bytes) != expected->sha256)
                return failed(changedText(*expected, now.info), PageError::Kind::ChangedOnDisk);
        }
    }

    // Asked right before the rename, so that only that moment is left for another program.
    QString refusal;
    PageError::Kind refusalKind = PageError::Kind::Failed;
    const auto stillSame = [&](const FileInfo& now) {
        FileInfo named = now;
        named.linkTarget = info.linkTarget;
        refusal = kindProblem(page, named);
        if (refusal.isEmpty() && expected && !sameOutside(*expected, now)) {
            refusal = changedText(*expected, now);
            refusalKind = PageError::Kind::ChangedOnDisk;
        }
        return refusal.isEmpty();
    };
    const auto replaced = Platform::replaceFile(name, bytes.value(), stillSame);
    if (!replaced) return failed(replaceFailure(page, info, replaced.error()));
    if (replaced.value().refused) return failed(refusal, refusalKind);
    if (written) *written = stampOf(replaced.value().written, bytes.value());
    return {};
}

Result<void> ensure(int page) {
    const auto failed = [page](const QString& why) {
        return pageError(page, PageError::Action::Create, why);
    };
    const QString name = PageStore::pageFileName(page);
    const auto looked = Platform::lookUp(name);
    if (!looked) return failed(causeText(looked.error()));
    const FileInfo& info = looked.value();
    if (const QString problem = kindProblem(page, info); !problem.isEmpty()) return failed(problem);
    if (info.kind == FileKind::Regular && info.size > 0) return {};

    QString refusal;
    const auto stillBlank = [&](const FileInfo& now) {
        FileInfo named = now;
        named.linkTarget = info.linkTarget;
        refusal = kindProblem(page, named);
        return refusal.isEmpty() && (now.kind == FileKind::Missing || now.size == 0);
    };
    const auto replaced = Platform::replaceFile(name, PageFormat::blankPage(), stillBlank);
    if (!replaced) return failed(replaceFailure(page, info, replaced.error()));
    // Filled by someone else in the meantime: theirs is kept, as any file that holds anything.
    if (replaced.value().refused && !refusal.isEmpty()) return failed(refusal);
    return {};
}

}  // namespace

QString PageStore::pageFileName(int page) {
    if (!isPage(page)) return {};
    return QStringLiteral("pvx%1.txt").arg(page);
}

QList<PageError> PageStore::ensurePageFiles() const {
    QList<PageError> failures;
    for (int page = 1; page <= kPageCount; ++page) {
        try {
            if (const auto made = ensure(page); !made.ok()) failures << made.error();
        } catch (const std::bad_alloc&) {
            failures << pageError(page, PageError::Action::Create, notEnoughMemory());
        }
    }
    return failures;
}

Result<PageRecord> PageStore::loadPage(int page, PageStamp* stamp) const {
    if (!isPage(page)) return noSuchPage(page);
    // No allocation that fails may end the program and lose the edits in the window.
    try {
        return load(page, maxPageBytes_, stamp);
    } catch (const std::bad_alloc&) {
        return pageError(page, PageError::Action::Read, notEnoughMemory());
    }
}

Result<void> PageStore::savePage(int page, const PageRecord& record, const PageStamp* expected,
                                 PageStamp* written) const {
    if (!isPage(page)) return noSuchPage(page);
    try {
        return save(page, record, maxPageBytes_, expected, written);
    } catch (const std::bad_alloc&) {
        return pageError(page, PageError::Action::Store, notEnoughMemory());
    }
}
