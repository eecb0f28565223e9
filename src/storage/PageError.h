#pragma once

#include "Expected.h"

#include <QCoreApplication>
#include <QString>

// Why a page could not be created, read or written, in plain words for the user.
struct PageError {
    Q_DECLARE_TR_FUNCTIONS(PageError)

public:
    enum class Kind {
        Failed,
        // The file is no longer what the caller last read or wrote; nothing was written.
        ChangedOnDisk,
        // Nothing at all is at the page's name (not even a link), in a folder that exists.
        Missing,
    };
    // What was being done, for the sentence the message is.
    enum class Action { None, Create, Read, Store };

    int page = 0;      // 1 to 5; 0 when the failure belongs to no page
    QString fileName;  // the file as it was addressed; empty when no file was involved
    QString reason;    // e.g. "the file has 12 lines; a page needs at least 15"
    Kind kind = Kind::Failed;
    Action action = Action::None;
    QString folder;  // full path of the folder the file was looked for in

    // "Page 2 (pvx2.txt) in the folder /home/a cannot be read: reason", or the reason alone
    // when page and file are unknown.
    QString message() const;

    friend bool operator==(const PageError&, const PageError&) = default;
};

// A page, page file or nothing (PageResult<void>), or why there is none.
template <typename T>
using PageResult = Expected<T, PageError>;
