#include "AlwaysOnTop.h"

#include "PageWindow.h"

#include <QWidget>
#include <QWindow>

#include <optional>

AlwaysOnTop::AlwaysOnTop(PageWindow& window, bool forced, QObject* parent)
    : QObject(parent),
      window_(window),
      choice_(window, MenuChoice::Item::AlwaysOnTop, forced ? std::optional(true) : std::nullopt) {
    // Before the native window exists, the flag costs nothing.
    window_.setWindowFlag(Qt::WindowStaysOnTopHint, choice_.isOn());
    connect(&choice_, &MenuChoice::chosen, this, &AlwaysOnTop::setOn);
}

bool AlwaysOnTop::isOn() const {
    return window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void AlwaysOnTop::setOn(bool on) {
    Qt::WindowFlags flags = window_.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // QWidget::setWindowFlags would hide the window for a moment; the native window takes the
    // flag as it is.
    window_.overrideWindowFlags(flags);
    if (QWindow* const handle = window_.windowHandle()) handle->setFlags(flags);
    choice_.setOn(on);
}
