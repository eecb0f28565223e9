#include "PageStore.h"

#include "FileSystem.h"
#include "PageFormat.h"
#include "PageMessages.h"

#include <QCryptographicHash>

#include <new>
#include <optional>

using namespace Qt::StringLiterals;
using Platform::FileInfo;
using Platform::FileKind;

namespace {

bool isPage(int page) {
    return page >= 1 && page <= PageStore::kPageCount;
}

// Only a regular file, or nothing yet, can be a page file.
bool canHoldPage(const FileInfo& info) {
    return info.kind == FileKind::Regular || info.kind == FileKind::Missing;
}

// The page folder and the largest page file of a call.
struct Pages {
    const Platform::NativePath& folder;
    qint64 limit;

    Platform::NativePath file(int page) const {
        return Platform::pathIn(folder, PageStore::pageFileName(page));
    }
    PageError error(int page, PageError::Action action, const QString& reason,
                    PageError::Kind kind = PageError::Kind::Failed) const {
        return PageError{page,   PageStore::pageFileName(page),     reason, kind,
                         action, Platform::folderState(folder).path};
    }
};

PageError noSuchPage(int page) {
    PageError error;
    error.reason = PageMessages::noSuchPage(page);
    return error;
}

QByteArray sha256(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

PageStamp stampOf(const FileInfo& info, const QByteArray& bytes, bool utf8 = false) {
    return PageStamp{true,        info.size,     info.modifiedNs, info.inode,
                     info.device, sha256(bytes), bytes,           utf8};
}

// Whether what is at the path now looks like the stamped file, short of its bytes.
bool sameOutside(const PageStamp& stamp, const FileInfo& now) {
    if (!stamp.exists) return now.kind == FileKind::Missing;
    return now.kind == FileKind::Regular && now.size == stamp.size &&
           now.modifiedNs == stamp.modifiedNs && now.inode == stamp.inode &&
           now.device == stamp.device;
}

// What is at the page's name, or why it cannot be a page file.
Expected<FileInfo, QString> lookUpPage(const Pages& at, int page, const Platform::NativePath& file,
                                       PageError::Action action) {
    auto looked = Platform::lookUp(file);
    if (!looked) return PageMessages::systemFailure(at.folder, looked.error(), action);
    if (!canHoldPage(looked.value())) return PageMessages::notAFile(page, looked.value());
    return std::move(looked).value();
}

// Why what is at the page's name, found as seen, may not be replaced right now; nothing when it
// may.
std::optional<QString> notReplaceable(int page, const FileInfo& seen, const FileInfo& now) {
    if (now.readOnly) return PageMessages::readOnly(page, now);
    if (canHoldPage(now)) return std::nullopt;
    FileInfo named = now;
    named.linkTarget = seen.linkTarget;
    return PageMessages::notAFile(page, named);
}

PageResult<PageRecord> load(const Pages& at, int page, PageStamp* stamp) {
    const auto failed = [&](const QString& why) {
        return at.error(page, PageError::Action::Read, why);
    };
    const auto missing = [&](const FileInfo& seen) {
        const bool nothing = seen.linkTarget.isEmpty() && !Platform::folderState(at.folder).gone;
        return at.error(page, PageError::Action::Read, PageMessages::missing(at.folder, page, seen),
                        nothing ? PageError::Kind::Missing : PageError::Kind::Failed);
    };
    const qint64 limit = at.limit;
    // Made once: its cost is a good part of a small page's load.
    const Platform::NativePath file = at.file(page);
    const auto looked = lookUpPage(at, page, file, PageError::Action::Read);
    if (!looked) return failed(looked.error());
    const FileInfo& info = looked.value();
    if (info.kind == FileKind::Missing) return missing(info);
    if (info.size > limit) return failed(PageMessages::fileTooLarge(info.size, limit));

    auto opened = Platform::readRegularFile(file, limit);
    if (!opened)
        return failed(
            PageMessages::systemFailure(at.folder, opened.error(), PageError::Action::Read));
    Platform::ReadResult& read = opened.value();
    // Checked again on the open file: another one may have been put in its place meanwhile.
    read.info.linkTarget = info.linkTarget;
    if (read.info.kind == FileKind::Missing) return missing(read.info);
    if (!canHoldPage(read.info)) return failed(PageMessages::notAFile(page, read.info));
    if (read.overLimit) return failed(PageMessages::fileTooLarge(read.info.size, limit));

    PageFormat::Encoding encoding = PageFormat::Encoding::Cp932;
    auto record = PageFormat::readPage(read.bytes, &encoding);
    if (!record) return failed(record.error().reason);
    if (stamp) *stamp = stampOf(read.info, read.bytes, encoding == PageFormat::Encoding::Utf8);
    return record;
}

// Whether the page file is still the one expected describes, bytes and all.
PageResult<void> checkUnchanged(const Pages& at, int page, const PageStamp& expected,
                                const FileInfo& info) {
    const auto changed = [&](const FileInfo& now) {
        return at.error(page, PageError::Action::Store, PageMessages::changed(expected, now),
                        PageError::Kind::ChangedOnDisk);
    };
    if (!sameOutside(expected, info)) return changed(info);
    // Same size and time within the clock's tick can still be new bytes.
    if (!expected.exists) return {};
    const auto current = Platform::readRegularFile(at.file(page), at.limit);
    if (!current)
        return at.error(
            page, PageError::Action::Store,
            PageMessages::systemFailure(at.folder, current.error(), PageError::Action::Store));
    const Platform::ReadResult& now = current.value();
    if (now.overLimit || now.info.kind != FileKind::Regular || sha256(now.bytes) != expected.sha256)
        return changed(now.info);
    return {};
}

PageResult<void> save(const Pages& at, int page, const PageRecord& record,
                      const PageStamp* expected, PageStamp* written) {
    const auto failed = [&](const QString& why, PageError::Kind kind = PageError::Kind::Failed) {
        return at.error(page, PageError::Action::Store, why, kind);
    };
    const qint64 limit = at.limit;
    // Used only once the file is found to hold them still.
    const QByteArrayView previous = expected ? QByteArrayView(expected->bytes) : QByteArrayView();
    const auto bytes = PageFormat::writePage(record, previous);
    if (!bytes) return failed(bytes.error().reason);
    // What is stored must load again.
    if (bytes.value().size() > limit)
        return failed(PageMessages::pageTooLarge(bytes.value().size(), limit));
    if (const auto line = PageFormat::findLongLine(record))
        return failed(PageFormat::unstorable(*line));
    // Said first: in a folder that is gone the file would count as deleted by another program,
    // and overwriting it could only fail.
    if (Platform::folderState(at.folder).gone)
        return failed(PageMessages::folderGone(PageError::Action::Store));
    const auto looked = lookUpPage(at, page, at.file(page), PageError::Action::Store);
    if (!looked) return failed(looked.error());
    const FileInfo& info = looked.value();
    // Before any question about outside changes: no answer could make the store go ahead.
    if (info.readOnly) return failed(PageMessages::readOnly(page, info));
    if (expected) {
        const auto unchanged = checkUnchanged(at, page, *expected, info);
        if (!unchanged.ok()) return unchanged;
    }

    // Asked right before the rename, so that only that moment is left for another program.
    const auto stillSame = [&](const FileInfo& now) -> std::optional<PageError> {
        if (const auto why = notReplaceable(page, info, now)) return failed(*why);
        if (expected && !sameOutside(*expected, now))
            return failed(PageMessages::changed(*expected, now), PageError::Kind::ChangedOnDisk);
        return std::nullopt;
    };
    const auto replaced = Platform::replaceChecked(at.file(page), bytes.value(), stillSame);
    if (!replaced)
        return failed(PageMessages::notReplaced(at.folder, page, info, replaced.error(),
                                                PageError::Action::Store));
    if (const auto& refusal = replaced.value().refusal) return *refusal;
    if (written) *written = stampOf(replaced.value().written, bytes.value());
    return {};
}

PageResult<void> ensure(const Pages& at, int page) {
    const auto failed = [&](const QString& why) {
        return at.error(page, PageError::Action::Create, why);
    };
    const auto looked = lookUpPage(at, page, at.file(page), PageError::Action::Create);
    if (!looked) return failed(looked.error());
    const FileInfo& info = looked.value();
    const bool blank = info.kind == FileKind::Missing || info.size == 0;
    // Start-up writes nothing outside the page folder: what a link leads to is only looked at.
    if (!info.linkTarget.isEmpty() && blank) return failed(PageMessages::linkLeftAlone(page, info));
    if (!blank) return {};
    if (info.readOnly) return failed(PageMessages::readOnly(page, info));

    // Filled by someone else in the meantime: theirs is kept, as any file that holds anything,
    // and nothing is wrong.
    const auto stillBlank = [&](const FileInfo& now) -> std::optional<PageResult<void>> {
        if (const auto why = notReplaceable(page, info, now)) return failed(*why);
        if (now.kind != FileKind::Missing && now.size != 0) return PageResult<void>();
        return std::nullopt;
    };
    const auto replaced = Platform::replaceChecked(at.file(page), PageFormat::blankPage(),
                                                   stillBlank, Platform::FollowLinks::No);
    if (!replaced)
        return failed(PageMessages::notReplaced(at.folder, page, info, replaced.error(),
                                                PageError::Action::Create));
    if (const auto& refusal = replaced.value().refusal) return *refusal;
    return {};
}

}  // namespace

QString PageStore::pageFileName(int page) {
    static const QString kNames[kPageCount] = {u"pvx1.txt"_s, u"pvx2.txt"_s, u"pvx3.txt"_s,
                                               u"pvx4.txt"_s, u"pvx5.txt"_s};
    return isPage(page) ? kNames[page - 1] : QString();
}

QList<PageError> PageStore::ensurePageFiles() const {
    QList<PageError> failures;
    try {
        QStringList names;
        for (int page = 1; page <= kPageCount; ++page) names << pageFileName(page);
        Platform::removeLeftovers(folder_, names);
    } catch (const std::bad_alloc&) {
        // Leftovers are only tidied; the pages are what matters.
    }
    const Pages at{folder_, maxPageBytes_};
    for (int page = 1; page <= kPageCount; ++page) {
        try {
            if (const auto made = ensure(at, page); !made.ok()) failures << made.error();
        } catch (const std::bad_alloc&) {
            failures << at.error(page, PageError::Action::Create, PageMessages::notEnoughMemory());
        }
    }
    return failures;
}

PageResult<PageRecord> PageStore::loadPage(int page, PageStamp* stamp) const {
    if (!isPage(page)) return noSuchPage(page);
    // No allocation that fails may end the program and lose the edits in the window.
    const Pages at{folder_, maxPageBytes_};
    try {
        return load(at, page, stamp);
    } catch (const std::bad_alloc&) {
        return at.error(page, PageError::Action::Read, PageMessages::notEnoughMemory());
    }
}

PageResult<void> PageStore::savePage(int page, const PageRecord& record, const PageStamp* expected,
                                     PageStamp* written) const {
    if (!isPage(page)) return noSuchPage(page);
    const Pages at{folder_, maxPageBytes_};
    try {
        return save(at, page, record, expected, written);
    } catch (const std::bad_alloc&) {
        return at.error(page, PageError::Action::Store, PageMessages::notEnoughMemory());
    }
}
