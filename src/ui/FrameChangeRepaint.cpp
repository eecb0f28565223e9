/*
 * Compares the native window's frame margins at each expose with the last ones seen, and schedules
 * repaints when they differ.
 */
#include "FrameChangeRepaint.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FrameChangeRepaint::FrameChangeRepaint(QWidget& window) : QObject(&window), window_(window) {}

void FrameChangeRepaint::watch() {
    QWindow* const handle = window_.windowHandle();
    if (handle == watched_) return;
    // watched_ is null if the old native window was destroyed, so there is then no filter to
    // remove.
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (!handle) return;
    margins_ = handle->frameMargins();
    handle->installEventFilter(this);
}

bool FrameChangeRepaint::eventFilter(QObject* watched, QEvent* event) {
    // The frame is known by the expose that follows its change, before that expose paints.
    if (event->type() == QEvent::Expose && watched == watched_) {
        const QMargins margins = watched_->frameMargins();
        if (margins != margins_) {
            margins_ = margins;
            window_.update();
            // The search is recursive, so widgets nested inside a control are updated too.
            for (QWidget* const child : window_.findChildren<QWidget*>()) child->update();
        }
    }
    // False lets the expose go on to the window, which still has to paint.
    return false;
}
