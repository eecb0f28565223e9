/*
 * Joins a page error's parts into one translated sentence for the user, chosen by the action that
 * failed.
 */
#include "PageError.h"

QString PageError::message() const {
    if (page == 0) return reason;
    switch (action) {
        case Action::Create:
            // The three strings go in with one arg call, so that "%4" inside a file name is not
            // taken for a placeholder.
            return tr("Page %1 (%2) in the folder %3 cannot be created: %4")
                .arg(page)
                .arg(fileName, folder, reason);
        case Action::Read:
            return tr("Page %1 (%2) in the folder %3 cannot be read: %4")
                .arg(page)
                .arg(fileName, folder, reason);
        case Action::Store:
            return tr("Page %1 (%2) in the folder %3 cannot be stored: %4")
                .arg(page)
                .arg(fileName, folder, reason);
        case Action::None:
            break;
    }
    return tr("Page %1 (%2) in the folder %3: %4").arg(page).arg(fileName, folder, reason);
}
