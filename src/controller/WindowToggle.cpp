#include "WindowToggle.h"

#include "PasteTarget.h"

#include <QApplication>
#include <QWidget>

using Platform::PasteTarget;

WindowToggle::WindowToggle(QWidget& window, const PasteTarget& cameFrom, QObject* parent)
    : QObject(parent), window_(window), cameFrom_(cameFrom) {}

void WindowToggle::bringUp() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
    // Qt's own request may be held back as one a program makes for itself.
    PasteTarget::activate(window_.winId());
}

void WindowToggle::toggle() {
    // As the desktop has it: Qt may not have heard yet that the focus went elsewhere. A question
    // over the window counts as the window.
    const quintptr active = PasteTarget::activeWindow();
    if (active ? !Platform::isOwnWindow(active) : !QApplication::activeWindow()) {
        bringUp();
        return;
    }
    const quintptr previous = cameFrom_.last();
    if (PasteTarget::isOpen(previous) && PasteTarget::activate(previous)) {
        window_.lower();
        return;
    }
    window_.showMinimized();
}
