#include "Clipboard.h"

namespace Platform {

bool clipboardHeldElsewhere() {
    return false;
}

}  // namespace Platform
