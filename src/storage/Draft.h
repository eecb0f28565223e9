#pragma once

#include "FileSystem.h"
#include "PageRecord.h"
#include "PageStamp.h"

#include <QDateTime>

#include <optional>

// The boxes of a page as they were, not stored, kept outside the page file while a window
// holds them, to be offered at the next start in the folder should the window end first.
struct Draft {
    Platform::NativePath folder;  // the page folder's full path, as the system names it
    int page = 0;
    QDateTime time;  // when it was kept
    PageRecord record;
    // The page file as it was when the window showed or last stored it, without its bytes; none
    // in a draft of the first format, which did not keep it.
    std::optional<PageStamp> stamp;

    friend bool operator==(const Draft&, const Draft&) = default;
};
