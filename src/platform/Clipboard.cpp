#include "Clipboard.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Platform {

#ifdef Q_OS_WIN

bool clipboardHeldElsewhere() {
    // Opening it changes nothing on it; only a program that has it open makes this fail.
    if (!OpenClipboard(nullptr)) return true;
    CloseClipboard();
    return false;
}

#else

bool clipboardHeldElsewhere() {
    return false;
}

#endif

}  // namespace Platform
