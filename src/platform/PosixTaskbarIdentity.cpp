#include "TaskbarIdentity.h"

namespace Platform {

// Desktops on Linux match the window to its desktop entry by the name Qt gives it.
bool TaskbarIdentity::available() {
    return false;
}

void TaskbarIdentity::claimForProcess(const QString&) {}

TaskbarIdentity::TaskbarIdentity(quintptr window, const QString&, const QString&, const QString&)
    : window_(window) {}

TaskbarIdentity::~TaskbarIdentity() = default;

}  // namespace Platform
