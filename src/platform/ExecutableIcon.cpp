#include "ExecutableIcon.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Platform {

#ifdef Q_OS_WIN

QList<QImage> ExecutableIcon::images() {
    // The sizes that packaging/windows draws into the icon group, resource 1 of the .rc file.
    // Asked for another size, Windows would scale one of them.
    constexpr int kSizes[] = {16, 32, 48, 256};
    const HMODULE executable = GetModuleHandleW(nullptr);
    QList<QImage> images;
    for (const int size : kSizes) {
        const auto icon = static_cast<HICON>(
            LoadImageW(executable, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!icon) continue;
        const QImage image = QImage::fromHICON(icon);
        DestroyIcon(icon);
        if (!image.isNull()) images << image;
    }
    return images;
}

#else

QList<QImage> ExecutableIcon::images() {
    return {};
}

#endif

}  // namespace Platform
