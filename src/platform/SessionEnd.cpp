#include "SessionEnd.h"

#ifdef Q_OS_WIN
#include <QCoreApplication>

#include <windows.h>
#endif

namespace Platform {

bool SessionEndWatcher::endWaitsForUser() const {
    return waitsForUser_;
}

#ifdef Q_OS_WIN

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// Windows sends both messages to every top-level window, Qt's hidden ones too; the filter sees
// them before Qt's session manager, which turns the first query into commitDataRequest and the
// end into the application's quit. Nothing is answered here.
bool SessionEndWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* const msg = static_cast<const MSG*>(message);
    if (msg->message == WM_QUERYENDSESSION) {
        waitsForUser_ = (msg->lParam & (ENDSESSION_CRITICAL | ENDSESSION_CLOSEAPP)) == 0;
    } else if (msg->message == WM_ENDSESSION) {
        if (msg->wParam && !ending_) {
            ending_ = true;
            emit endingNow();
        }
        if (!msg->wParam) waitsForUser_ = true;
    }
    return false;
}

#else

SessionEndWatcher::SessionEndWatcher(QObject* parent) : QObject(parent) {}

bool SessionEndWatcher::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

#endif

}  // namespace Platform
