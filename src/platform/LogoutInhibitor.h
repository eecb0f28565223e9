#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDBusPendingCallWatcher;

namespace Platform {

// Asks the desktop not to end the session without asking while the window holds what would be
// lost, naming the program and why on the logout or shutdown screen. On Windows that is the
// shutdown-block reason of the window. Elsewhere an inhibition of logout over the session bus:
// GNOME's session manager where it runs, else the desktop portal (Plasma and others). Nothing
// waits on the bus: the calls are answered in the event loop, and without a bus or either
// service nothing is held and nothing is said.
class LogoutInhibitor : public QObject {
    Q_OBJECT
public:
    explicit LogoutInhibitor(QObject* parent = nullptr);
    ~LogoutInhibitor() override;

    // window: the native window's id (QWidget::winId()); an empty reason lets go.
    void setReason(quintptr window, const QString& reason);

private:
    struct State;
    // gnome: GNOME's session manager, else the portal.
    void inhibit(bool gnome);
    void answer(QDBusPendingCallWatcher* call, bool gnome);
    void letGo();

    std::unique_ptr<State> state_;
};

}  // namespace Platform
