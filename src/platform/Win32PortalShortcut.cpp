/*
 * Answers for portal shortcuts on Windows by reporting them unavailable; the other calls do
 * nothing or return empty results.
 */
#include "PortalShortcut.h"

namespace Platform {

// Windows has no desktop portal; RegisterHotKey is global there (GlobalHotkey).

struct PortalShortcut::State {};

PortalShortcut::PortalShortcut(QObject* parent) : QObject(parent) {}

PortalShortcut::~PortalShortcut() = default;

bool PortalShortcut::waylandSession() {
    return false;
}

QString PortalShortcut::triggerOf(QKeyCombination) {
    return {};
}

// The answer is emitted before bind returns, so a directly connected receiver runs inside this
// call.
void PortalShortcut::bind(QKeyCombination, quintptr) {
    emit answered(Outcome::Unavailable, {});
}

void PortalShortcut::release() {}

void PortalShortcut::requestAnswered(const QDBusMessage&) {}

void PortalShortcut::activated(const QDBusMessage&) {}

}  // namespace Platform
