#include "SystemMenu.h"

namespace Platform {

bool SystemMenuItem::available() {
    return false;
}

unsigned SystemMenuItem::command(unsigned) {
    return 0;
}

SystemMenuItem::SystemMenuItem(quintptr window, unsigned slot, const QString&, QObject* parent)
    : QObject(parent), window_(window), slot_(slot) {}

void SystemMenuItem::setChecked(bool checked) {
    checked_ = checked;
}

bool SystemMenuItem::isChecked() const {
    return checked_;
}

bool SystemMenuItem::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

}  // namespace Platform
