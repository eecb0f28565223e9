#pragma once

#include "FileSystem.h"
#include "PageError.h"
#include "PageStamp.h"

#include <QString>

// The page store's reasons, in the words the user reads after "Page 2 (pvx2.txt) in the folder
// ... cannot be read: ". Their translation context is "PageStore".
namespace PageMessages {

QString noSuchPage(int page);
QString notEnoughMemory();
// The page folder gone, and what to do about it for what was being done: a store's edits are
// still in the window.
QString folderGone(PageError::Action action);

// What a system error of a file in the folder means for the user; the system's own words only
// where no cause fits. The messages that take the folder say when it is gone instead.
QString systemFailure(const Platform::NativePath& folder, const Platform::SystemError& error,
                      PageError::Action action = PageError::Action::None);
// Why what is at the page's name, neither a regular file nor missing, cannot hold a page.
QString notAFile(int page, const Platform::FileInfo& info);
QString missing(const Platform::NativePath& folder, int page, const Platform::FileInfo& info);
// A page file that may not be written (info.readOnly), and how to allow changes, for what keeps
// it from changes.
QString readOnly(int page, const Platform::FileInfo& info);
// A page name that is a link to nothing or to an empty file, which start-up leaves alone.
QString linkLeftAlone(int page, const Platform::FileInfo& info);
// A failed replacement of what info describes.
QString notReplaced(const Platform::NativePath& folder, int page, const Platform::FileInfo& info,
                    const Platform::SystemError& error, PageError::Action action);

// A file of size bytes (more than limit when size is no larger: it grew) found over the limit.
QString fileTooLarge(qint64 size, qint64 limit);
QString pageTooLarge(qint64 size, qint64 limit);
// How now differs from the stamped file.
QString changed(const PageStamp& stamp, const Platform::FileInfo& now);

}  // namespace PageMessages
