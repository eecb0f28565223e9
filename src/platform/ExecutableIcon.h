#pragma once

#include <QImage>
#include <QList>

namespace Platform {

// The pictures of the icon that the executable file itself carries, one per size it holds, as
// Explorer shows them.
class ExecutableIcon {
public:
    // Empty when the executable carries none (on POSIX, executables have no icon).
    static QList<QImage> images();
};

}  // namespace Platform
