#pragma once

#include "PageError.h"
#include "PageRecord.h"

#include <QList>
#include <QString>

// The five page files "pvx1.txt" to "pvx5.txt", addressed by bare name against the working
// directory of the moment. Keeps nothing between calls and no file open after one.
class PageStore {
public:
    static constexpr int kPageCount = 5;

    static QString pageFileName(int page);

    // Gives every missing or empty page file the blank template; files that hold anything
    // are only looked at. Returns one error for each page that failed.
    QList<PageError> ensurePageFiles() const;

    Result<PageRecord> loadPage(int page) const;

    // Replaces the page file whole, or leaves it exactly as it was.
    Status savePage(int page, const PageRecord& record) const;
};
