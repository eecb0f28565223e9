#include "FrameWatch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FrameWatch::FrameWatch(QWidget& window) : QObject(&window), window_(window) {}

void FrameWatch::watch() {
    QWindow* const handle = window_.windowHandle();
    if (handle == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (!handle) return;
    margins_ = handle->frameMargins();
    handle->installEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    // The frame is known by the expose that follows its change, before that expose paints.
    if (event->type() == QEvent::Expose && watched == watched_) {
        const QMargins margins = watched_->frameMargins();
        if (margins != margins_) {
            margins_ = margins;
            refitFixedSize();
            window_.update();
            for (QWidget* const child : window_.findChildren<QWidget*>()) child->update();
        }
    }
    return false;
}

void FrameWatch::refitFixedSize() {
    const QSize fixed = window_.minimumSize();
    if (fixed != window_.maximumSize() || watched_->size() == fixed) return;
    // Qt sends size hints only when they change; sent again now, they hold the frame.
    watched_->setMinimumSize(QSize(0, 0));
    watched_->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    watched_->setMinimumSize(fixed);
    watched_->setMaximumSize(fixed);
    watched_->resize(fixed);
}
