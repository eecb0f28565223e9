#include "WindowPlacement.h"

#include <algorithm>

namespace {

// One axis: start and length of the frame against the area's.
int place(int wanted, int length, int areaStart, int areaLength) {
    if (length > areaLength) return areaStart;
    return std::clamp(wanted, areaStart, areaStart + areaLength - length);
}

}  // namespace

QPoint WindowPlacement::frameTopLeft(const QRect& available, QSize client, const QMargins& frame,
                                     QPoint wanted) {
    const QSize outer = client.grownBy(frame);
    return {place(wanted.x(), outer.width(), available.x(), available.width()),
            place(wanted.y(), outer.height(), available.y(), available.height())};
}
