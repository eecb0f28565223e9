#include "PageError.h"

QString PageError::message() const {
    if (page == 0) return reason;
    return QStringLiteral("Page %1 (%2) %3").arg(page).arg(fileName, reason);
}
