#include "PasteTarget.h"

#include <QGuiApplication>
#include <QWindow>

namespace Platform {

bool isOwnWindow(quintptr window) {
    // Only windows that have a native one: asking another for its id would make one.
    for (const QWindow* const own : QGuiApplication::allWindows())
        if (own->handle() && own->winId() == window) return true;
    return false;
}

void PasteTarget::noteActive(quintptr window) {
    if (window != 0 && !isOwnWindow(window)) last_ = window;
}

}  // namespace Platform
