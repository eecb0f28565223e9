#include "Clipboard.h"

#include <windows.h>

namespace Platform {

bool clipboardHeldElsewhere() {
    // Opening it changes nothing on it; only a program that has it open makes this fail.
    if (!OpenClipboard(nullptr)) return true;
    CloseClipboard();
    return false;
}

}  // namespace Platform
