#pragma once

#include "PageRecord.h"

#include <QDateTime>
#include <QString>

// The boxes of a page as they were, not stored, when the desktop session ended without waiting
// for the user: kept outside the page file, to be offered at the next start in its folder.
struct Draft {
    QString folder;  // the page folder's full path
    int page = 0;
    QDateTime time;  // when it was kept
    PageRecord record;

    friend bool operator==(const Draft&, const Draft&) = default;
};
