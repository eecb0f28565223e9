#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <memory>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace Platform {

// The global shortcut through the desktop portal (org.freedesktop.portal.GlobalShortcuts), the
// only one that is global on a Wayland session: under a Wayland compositor an X11 grab sees keys
// only while an X11 window has the focus. The desktop may show the user a dialog, bind other
// keys, or none. Nothing waits on the bus: every call is answered in the event loop. Windows has
// no portal: there the answer is always Unavailable.
class PortalShortcut : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Bound,
        // Bound to other keys than asked for: trigger names them.
        BoundOther,
        // The user said no, or the desktop ended the request, or bound nothing.
        Declined,
        // No session bus, no portal, or one without global shortcuts.
        Unavailable,
    };
    Q_ENUM(Outcome)

    explicit PortalShortcut(QObject* parent = nullptr);
    ~PortalShortcut() override;
    PortalShortcut(const PortalShortcut&) = delete;
    PortalShortcut& operator=(const PortalShortcut&) = delete;

    // WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland, whichever platform Qt runs on.
    static bool waylandSession();
    // The keys in the shortcuts format the portal takes ("CTRL+ALT+SHIFT+p"); empty for a key
    // without a name there.
    static QString triggerOf(QKeyCombination keys);

    // Asks for the keys, for the window with the native id window (its dialog's parent); what
    // came of it is answered(). A session asked for before is closed first.
    void bind(QKeyCombination keys, quintptr window);
    void release();

signals:
    // trigger: the desktop's description of the keys bound, where it gives one.
    void answered(Platform::PortalShortcut::Outcome outcome, const QString& trigger);
    void pressed();

private slots:
    void requestAnswered(const QDBusMessage& message);
    void activated(const QDBusMessage& message);

private:
    struct State;
    void checkVersion();
    void createSession();
    void bindShortcut(const QString& session);
    // Sends the call that answers with a Request, waiting on its Response at the path the
    // portal will use; step is what the Response finishes.
    void ask(QDBusMessage call, const QString& token, int step);
    void called(QDBusPendingCallWatcher* call, int step, int generation);
    void finish(Outcome outcome, const QString& trigger = {});

    std::unique_ptr<State> state_;
};

}  // namespace Platform
