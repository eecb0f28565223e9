#include "SessionEnd.h"

namespace Platform {

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {}

bool SessionEndWatcher::endWaitsForUser() const {
    return waitsForUser_;
}

bool SessionEndWatcher::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

}  // namespace Platform
