#include "PortalShortcut.h"

#ifndef Q_OS_WIN
#include "X11Connection.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

#include <X11/Xlib.h>

#include <algorithm>
#include <utility>
#endif

namespace Platform {

#ifndef Q_OS_WIN
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
// The one shortcut's id, as the desktop's settings may list it.
const QString kShortcutId = QStringLiteral("bring-up");

// BindShortcuts' a(sa{sv}): each shortcut's id and its properties.
using Shortcuts = QList<std::pair<QString, QVariantMap>>;

enum Step { CreateSession, Bind };

// Without an address and without the usual socket, libdbus would try to start a bus of its
// own (dbus-launch): not for this.
bool hasSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

// Random, as the portal asks, so that another library's requests never take the same path.
QString newToken() {
    return QStringLiteral("vantrelix%1").arg(QRandomGenerator::global()->generate());
}

// The documented type is a string, though it names an object; either is taken.
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

Shortcuts shortcutsOf(const QVariant& value) {
    Shortcuts shortcuts;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        value.value<QDBusArgument>() >> shortcuts;
    return shortcuts;
}

// A trigger's keys, as a set that does not depend on their order, case or the names a
// desktop's description gives them ("Ctrl+Alt+Shift+P", "Shift+Ctrl+Alt+P").
QStringList keysOf(const QString& trigger) {
    static const QHash<QString, QString> aliases{
        {QStringLiteral("control"), QStringLiteral("ctrl")},
        {QStringLiteral("mod1"), QStringLiteral("alt")},
        {QStringLiteral("meta"), QStringLiteral("logo")},
        {QStringLiteral("super"), QStringLiteral("logo")},
        {QStringLiteral("mod4"), QStringLiteral("logo")},
        {QStringLiteral("pgup"), QStringLiteral("prior")},
        {QStringLiteral("page_up"), QStringLiteral("prior")},
        {QStringLiteral("pgdown"), QStringLiteral("next")},
        {QStringLiteral("page_down"), QStringLiteral("next")},
        {QStringLiteral("del"), QStringLiteral("delete")},
        {QStringLiteral("ins"), QStringLiteral("insert")},
    };
    QStringList keys;
    for (const QString& part : trigger.split(u'+', Qt::SkipEmptyParts)) {
        const QString key = part.trimmed().toLower();
        keys << aliases.value(key, key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

struct PortalShortcut::State {
    // Raised by every bind and release: answers to what was asked before are dropped.
    int generation = 0;
    QString trigger;
    // The keys as Qt names them for the user, which a desktop's description may follow.
    QString shownKeys;
    QString parentWindow;
    QString session;
    // The Request whose Response is awaited, and what it finishes.
    QString waiting;
    int step = CreateSession;
    // The portal takes an app's registration once, before its first call.
    bool registered = false;
};

PortalShortcut::PortalShortcut(QObject* parent)
    : QObject(parent), state_(std::make_unique<State>()) {
    qDBusRegisterMetaType<Shortcuts::value_type>();
    qDBusRegisterMetaType<Shortcuts>();
}

PortalShortcut::~PortalShortcut() {
    release();
}

bool PortalShortcut::waylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

QString PortalShortcut::triggerOf(QKeyCombination keys) {
    // XKB's names are X's keysym names.
    const char* const name = XKeysymToString(X11::keySymbolOf(keys.key()));
    if (!name) return {};
    QString trigger;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier) trigger += QLatin1String("CTRL+");
    if (modifiers & Qt::AltModifier) trigger += QLatin1String("ALT+");
    if (modifiers & Qt::ShiftModifier) trigger += QLatin1String("SHIFT+");
    if (modifiers & Qt::MetaModifier) trigger += QLatin1String("LOGO+");
    return trigger + QLatin1String(name);
}

void PortalShortcut::bind(QKeyCombination keys, quintptr window) {
    release();
    State& s = *state_;
    s.trigger = triggerOf(keys);
    s.shownKeys = QKeySequence(keys).toString(QKeySequence::NativeText);
    s.parentWindow = QGuiApplication::platformName() == QLatin1String("xcb")
                         ? QStringLiteral("x11:%1").arg(window, 0, 16)
                         : QString();
    const int generation = s.generation;
    if (!hasSessionBus() || !QDBusConnection::sessionBus().isConnected()) {
        // Answered from the loop, as the bus would.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == state_->generation) finish(Outcome::Unavailable);
        });
        return;
    }
    const QString app = QGuiApplication::desktopFileName();
    if (s.registered || app.isEmpty()) {
        checkVersion();
        return;
    }
    s.registered = true;
    // Names the program in the portal's dialog and settings; portals before 1.19 have no
    // registry, and a sandboxed program is known already: the answer does not matter.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"))
        << app << QVariantMap{};
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (generation == state_->generation) checkVersion();
            });
}

void PortalShortcut::checkVersion() {
    const int generation = state_->generation;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"))
        << kShortcuts << QStringLiteral("version");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (generation != state_->generation) return;
                const QDBusPendingReply<QDBusVariant> reply(*answered);
                // A portal without the interface answers with an error.
                if (reply.isError() || reply.value().variant().toUInt() < 1)
                    finish(Outcome::Unavailable);
                else
                    createSession();
            });
}

void PortalShortcut::createSession() {
    const QString token = newToken();
    ask(QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("CreateSession"))
            << QVariantMap{{QStringLiteral("handle_token"), token},
                           {QStringLiteral("session_handle_token"), newToken()}},
        token, CreateSession);
}

void PortalShortcut::bindShortcut(const QString& session) {
    State& s = *state_;
    s.session = session;
    // Before the binding, so that no press after it is missed.
    QDBusConnection::sessionBus().connect(kService, kPath, kShortcuts, QStringLiteral("Activated"),
                                          this, SLOT(activated(QDBusMessage)));
    QVariantMap properties{
        {QStringLiteral("description"), tr("Bring Vantrelix up, or send it back")}};
    if (!s.trigger.isEmpty()) properties.insert(QStringLiteral("preferred_trigger"), s.trigger);
    const QString token = newToken();
    ask(QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("BindShortcuts"))
            << QVariant::fromValue(QDBusObjectPath(session))
            << QVariant::fromValue(Shortcuts{{kShortcutId, properties}}) << s.parentWindow
            << QVariantMap{{QStringLiteral("handle_token"), token}},
        token, Bind);
}

void PortalShortcut::ask(QDBusMessage call, const QString& token, int step) {
    State& s = *state_;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal's own path for the token, listened on before the call: the Response may come
    // before the call's answer is read.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    s.waiting = QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
    s.step = step;
    bus.connect(kService, s.waiting, kRequest, QStringLiteral("Response"), this,
                SLOT(requestAnswered(QDBusMessage)));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const int generation = s.generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step, generation](QDBusPendingCallWatcher* answered) {
                called(answered, step, generation);
            });
}

void PortalShortcut::called(QDBusPendingCallWatcher* call, int step, int generation) {
    call->deleteLater();
    State& s = *state_;
    if (generation != s.generation || s.waiting.isEmpty() || s.step != step) return;
    const QDBusPendingReply<QDBusObjectPath> reply(*call);
    if (reply.isError()) {
        finish(Outcome::Unavailable);
        return;
    }
    // Portals before 0.9 chose the path themselves.
    const QString path = reply.value().path();
    if (path == s.waiting) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(kService, s.waiting, kRequest, QStringLiteral("Response"), this,
                   SLOT(requestAnswered(QDBusMessage)));
    s.waiting = path;
    bus.connect(kService, s.waiting, kRequest, QStringLiteral("Response"), this,
                SLOT(requestAnswered(QDBusMessage)));
}

void PortalShortcut::requestAnswered(const QDBusMessage& message) {
    State& s = *state_;
    if (s.waiting.isEmpty() || message.path() != s.waiting) return;
    QDBusConnection::sessionBus().disconnect(kService, s.waiting, kRequest,
                                             QStringLiteral("Response"), this,
                                             SLOT(requestAnswered(QDBusMessage)));
    s.waiting.clear();
    const QList<QVariant> arguments = message.arguments();
    // 0 done, 1 the user said no, 2 ended otherwise.
    const uint response = arguments.value(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.value(1));
    if (s.step == CreateSession) {
        const QString session = pathOf(results.value(QStringLiteral("session_handle")));
        if (response == 1)
            finish(Outcome::Declined);
        else if (response != 0 || session.isEmpty())
            finish(Outcome::Unavailable);
        else
            bindShortcut(session);
        return;
    }
    if (response != 0) {
        finish(Outcome::Declined);
        return;
    }
    for (const auto& [id, properties] : shortcutsOf(results.value(QStringLiteral("shortcuts")))) {
        if (id != kShortcutId) continue;
        const QString trigger = properties.value(QStringLiteral("trigger_description")).toString();
        // A description is for the user's eyes: only one that names other keys is told.
        const QStringList bound = keysOf(trigger);
        if (trigger.trimmed().isEmpty() || bound == keysOf(s.trigger) ||
            bound == keysOf(s.shownKeys))
            finish(Outcome::Bound, trigger);
        else
            finish(Outcome::BoundOther, trigger);
        return;
    }
    finish(Outcome::Declined);
}

void PortalShortcut::activated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (state_->session.isEmpty() ||
        arguments.value(0).value<QDBusObjectPath>().path() != state_->session ||
        arguments.value(1).toString() != kShortcutId)
        return;
    // Newer portals hand over the compositor's leave to take the focus; Qt's Wayland plugin
    // reads it from there when the window asks to be activated.
    const QString token = qdbus_cast<QVariantMap>(arguments.value(3))
                              .value(QStringLiteral("activation_token"))
                              .toString();
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    emit pressed();
}

void PortalShortcut::finish(Outcome outcome, const QString& trigger) {
    if (outcome != Outcome::Bound && outcome != Outcome::BoundOther) release();
    emit answered(outcome, trigger);
}

void PortalShortcut::release() {
    State& s = *state_;
    ++s.generation;
    if (s.waiting.isEmpty() && s.session.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!s.waiting.isEmpty()) {
        bus.disconnect(kService, s.waiting, kRequest, QStringLiteral("Response"), this,
                       SLOT(requestAnswered(QDBusMessage)));
        // The dialog goes with the request.
        bus.asyncCall(
            QDBusMessage::createMethodCall(kService, s.waiting, kRequest, QStringLiteral("Close")));
        s.waiting.clear();
    }
    if (s.session.isEmpty()) return;
    bus.disconnect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this,
                   SLOT(activated(QDBusMessage)));
    bus.asyncCall(
        QDBusMessage::createMethodCall(kService, s.session, kSession, QStringLiteral("Close")));
    s.session.clear();
}

#else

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

void PortalShortcut::bind(QKeyCombination, quintptr) {
    emit answered(Outcome::Unavailable, {});
}

void PortalShortcut::release() {}

void PortalShortcut::requestAnswered(const QDBusMessage&) {}

void PortalShortcut::activated(const QDBusMessage&) {}

#endif

}  // namespace Platform
