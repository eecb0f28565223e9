#pragma once

#include "FileSystem.h"
#include "PageError.h"
#include "PageRecord.h"
#include "PageStamp.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The five page files "pvx1.txt" to "pvx5.txt" in the page folder, addressed by its full path,
// whatever the working folder is or becomes. Keeps nothing between calls but the folder, and no
// file open after one. Only regular files are page files: a folder, pipe, socket, device or link
// loop in a page's place is reported and never opened for writing, read or replaced.
class PageStore {
    Q_DECLARE_TR_FUNCTIONS(PageStore)

public:
    static constexpr int kPageCount = 5;
    // The largest page file that is read or written, in bytes (decimal megabytes in messages).
    // With every line within kMaxLineLength, a 2 MB page (the memo holding nearly all of it)
    // shows in 0.2 s or less; docs/line-limits.md has the measurements.
    static constexpr qint64 kMaxPageBytes = 2'000'000;

    // The pages of the folder, by its full path (Platform::openFolder gives it). Another limit
    // is for measuring where the limit should be.
    explicit PageStore(Platform::NativePath folder, qint64 maxPageBytes = kMaxPageBytes)
        : folder_(std::move(folder)), maxPageBytes_(maxPageBytes) {}
    // The pages of the working folder as it is now.
    PageStore() : PageStore(Platform::workingFolder()) {}
    explicit PageStore(qint64 maxPageBytes) : PageStore(Platform::workingFolder(), maxPageBytes) {}

    // The page folder's full path: what identifies the pages of this store.
    const Platform::NativePath& folder() const { return folder_; }
    // The folder as messages name it, and whether it is gone.
    Platform::FolderState folderState() const { return Platform::folderState(folder_); }

    static QString pageFileName(int page);

    // Gives every missing or empty page file in the folder itself the blank template; files
    // that hold anything, read-only ones, and whatever a symbolic link leads to, are only looked
    // at (a link to nothing or to an empty file is reported). Removes what stores killed before
    // their rename left beside the pages. Returns one error for each page that failed.
    QList<PageError> ensurePageFiles() const;

    // stamp, when given, receives what the file was when it was read. Fails with Kind::Missing
    // when nothing is at the page's name.
    PageResult<PageRecord> loadPage(int page, PageStamp* stamp = nullptr) const;

    // Replaces the page file whole, or leaves it exactly as it was; a read-only page file is
    // never replaced (FileInfo::readOnly). With expected, the store is
    // refused with Kind::ChangedOnDisk when the file is no longer what expected describes
    // (checked once more right before the new file is renamed over it); a file that was
    // missing and still is, is created. written, when given, receives the stamp of the new
    // file.
    PageResult<void> savePage(int page, const PageRecord& record,
                              const PageStamp* expected = nullptr,
                              PageStamp* written = nullptr) const;

private:
    Platform::NativePath folder_;
    qint64 maxPageBytes_ = kMaxPageBytes;
};
