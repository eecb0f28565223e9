#include "AlwaysOnTop.h"

#include "PageWindow.h"
#include "SystemMenu.h"

#include <QCoreApplication>
#include <QSettings>
#include <QWidget>
#include <QWindow>

namespace {

// HKEY_CURRENT_USER\Software\vantrelix on Windows.
bool stored() {
    const QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    return settings.value(QLatin1String(AlwaysOnTop::kKey), false).toBool();
}

void store(bool on) {
    QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    settings.setValue(QLatin1String(AlwaysOnTop::kKey), on);
}

}  // namespace

AlwaysOnTop::AlwaysOnTop(PageWindow& window, bool forced, QObject* parent)
    : QObject(parent), window_(window) {
    // Only the menu sets the setting, so without the menu it is not read.
    const bool hasMenu = Platform::SystemMenuItem::available();
    const bool on = forced || (hasMenu && stored());
    // Before the native window exists, the flag costs nothing.
    window_.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (!hasMenu) return;
    item_ = new Platform::SystemMenuItem(window_.winId(), tr("Always on &top"), this);
    item_->setChecked(on);
    connect(item_, &Platform::SystemMenuItem::triggered, this, &AlwaysOnTop::toggle);
    window_.addNativeFilter(item_);
}

AlwaysOnTop::~AlwaysOnTop() {
    if (item_) window_.removeNativeFilter(item_);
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
    if (item_) item_->setChecked(on);
}

void AlwaysOnTop::toggle() {
    setOn(!isOn());
    store(isOn());
}
