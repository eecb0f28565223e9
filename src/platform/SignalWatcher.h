#pragma once

#include <QObject>

#include <memory>

namespace Platform {

// Turns the system's requests to end the program (on POSIX: SIGTERM, SIGHUP and SIGINT) into a
// Qt signal that the event loop delivers, so that they can go through the window's own close.
// A request that the program was started with ignored stays ignored. One watcher at a time.
// On Windows it does nothing.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    // Catches the requests from here on; they wait until start().
    explicit SignalWatcher(QObject* parent = nullptr);
    // Gives the requests back the handling they had before.
    ~SignalWatcher() override;

    // Delivers the requests that waited, and those to come, as endRequested(). Several
    // requests that arrive together come as one.
    void start();

signals:
    void endRequested();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Platform
