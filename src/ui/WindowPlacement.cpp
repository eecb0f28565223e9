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
    // Wine gives a fixed dialog frame's borders as -1 at 144 dpi: no frame is smaller than none.
    const QMargins sides(std::max(frame.left(), 0), std::max(frame.top(), 0),
                         std::max(frame.right(), 0), std::max(frame.bottom(), 0));
    const QSize outer = client.grownBy(sides);
    return {place(wanted.x(), outer.width(), available.x(), available.width()),
            place(wanted.y(), outer.height(), available.y(), available.height())};
}
