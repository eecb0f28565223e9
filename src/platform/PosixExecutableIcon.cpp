#include "ExecutableIcon.h"

namespace Platform {

QList<QImage> ExecutableIcon::images() {
    return {};
}

}  // namespace Platform
