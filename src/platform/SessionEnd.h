#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

namespace Platform {

// What the system tells of the end of the desktop session beyond Qt's session manager, which on
// Windows says neither that an end will not wait for the user nor when the end is final. Only
// Windows tells more; elsewhere the session manager's own word is all there is, so an end
// always waits for the user here as far as this class knows, and endingNow() never comes.
class SessionEndWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent = nullptr);

    // False while an end is under way that does not wait for any answer: a critical shutdown,
    // or a program such as an installer that closes this one to update files.
    bool endWaitsForUser() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The session ends now: the process may be ended as soon as the receivers return.
    void endingNow();

private:
    bool waitsForUser_ = true;
    bool ending_ = false;
};

}  // namespace Platform
