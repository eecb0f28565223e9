#include "LogoutInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>

namespace Platform {

namespace {

const QString kGnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kGnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// Logout, in both: switching the user or suspending loses nothing.
constexpr uint kLogout = 1;

// Without an address and without the usual socket, libdbus would try to start a bus of its
// own (dbus-launch): not for this.
bool hasSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

struct LogoutInhibitor::State {
    enum class Held { Nothing, GnomeCookie, PortalRequest };

    bool wanted = false;
    QString reason;
    quintptr window = 0;
    // A call to inhibit is on its way: its answer decides what is held.
    bool asking = false;
    // Neither service answered: not asked again in this run.
    bool unavailable = false;
    Held held = Held::Nothing;
    uint cookie = 0;
    QString request;
};

LogoutInhibitor::LogoutInhibitor(QObject* parent)
    : QObject(parent), state_(std::make_unique<State>()) {}

LogoutInhibitor::~LogoutInhibitor() {
    // The bus ends the inhibition with the connection anyway; letting go first is tidier.
    setReason(0, {});
}

namespace {

// The X11 window, where there is one: GNOME and the portal tie the inhibition to it.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

void LogoutInhibitor::setReason(quintptr window, const QString& reason) {
    State& s = *state_;
    s.wanted = !reason.isEmpty();
    if (s.wanted) {
        s.reason = reason;
        s.window = window;
    }
    if (s.asking) return;  // the answer looks at wanted
    if (!s.wanted) {
        letGo();
    } else if (s.held == State::Held::Nothing && !s.unavailable) {
        if (hasSessionBus()) {
            inhibit(true);
        } else {
            s.unavailable = true;
        }
    }
}

void LogoutInhibitor::inhibit(bool gnome) {
    State& s = *state_;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        s.unavailable = true;
        return;
    }
    QDBusMessage call;
    if (gnome) {
        const QString app = QGuiApplication::desktopFileName().isEmpty()
                                ? QCoreApplication::applicationName()
                                : QGuiApplication::desktopFileName();
        call = QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService,
                                              QStringLiteral("Inhibit"))
               << app << uint(onX11() ? s.window : 0) << s.reason << kLogout;
        // Only a running session manager: none is started for this.
        call.setAutoStartService(false);
    } else {
        const QString parent = onX11() ? QStringLiteral("x11:%1").arg(s.window, 0, 16) : QString();
        call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit,
                                              QStringLiteral("Inhibit"))
               << parent << kLogout << QVariantMap{{QStringLiteral("reason"), s.reason}};
    }
    s.asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, gnome](QDBusPendingCallWatcher* answered) { answer(answered, gnome); });
}

void LogoutInhibitor::answer(QDBusPendingCallWatcher* call, bool gnome) {
    call->deleteLater();
    State& s = *state_;
    s.asking = false;
    if (call->isError()) {
        if (gnome)
            inhibit(false);
        else
            s.unavailable = true;
        return;
    }
    if (gnome) {
        s.cookie = QDBusPendingReply<uint>(*call).value();
        s.held = State::Held::GnomeCookie;
    } else {
        s.request = QDBusPendingReply<QDBusObjectPath>(*call).value().path();
        s.held = State::Held::PortalRequest;
    }
    // Let go of while the call was on its way.
    if (!s.wanted) letGo();
}

void LogoutInhibitor::letGo() {
    State& s = *state_;
    if (s.held == State::Held::Nothing) return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (s.held == State::Held::GnomeCookie)
        bus.asyncCall(QDBusMessage::createMethodCall(kGnomeService, kGnomePath, kGnomeService,
                                                     QStringLiteral("Uninhibit"))
                      << s.cookie);
    else
        bus.asyncCall(QDBusMessage::createMethodCall(kPortalService, s.request, kPortalRequest,
                                                     QStringLiteral("Close")));
    s.held = State::Held::Nothing;
}

}  // namespace Platform
