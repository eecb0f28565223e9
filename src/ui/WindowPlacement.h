#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame goes on its screen, all in the screen's logical pixels: at the wanted
// place when the whole frame lies inside the available area there (the part that taskbars and
// panels leave free), else moved in just far enough; where the frame is taller or wider than
// the area, against its top or left edge, so that the title bar and the top rows can be reached.
namespace WindowPlacement {

// The frame's top-left corner for a client area of size with frame around it.
QPoint frameTopLeft(const QRect& available, QSize client, const QMargins& frame, QPoint wanted);

// The frame of the desktops users have, before the window manager tells the real one (a title
// bar of 24 to 37 pixels, borders up to 4).
inline constexpr QMargins kLikelyFrame{4, 37, 4, 4};

}  // namespace WindowPlacement
