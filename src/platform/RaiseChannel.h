#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace Platform {

// The channel through which a second start asks the running window of a page folder to come
// forward, reachable by this user alone: a Unix socket whose peer must be of the same user (in a
// folder only the user can enter), or on Windows a named pipe whose access list names only the
// user, refusing clients of other users and of other machines. PosixRaiseChannel.cpp and
// Win32RaiseChannel.cpp implement it.
class RaiseChannel : public QObject {
    Q_OBJECT
public:
    // Asks the window listening at address to come forward; true once it has said it did,
    // within timeoutMs.
    static bool ask(const QString& address, int timeoutMs);

    explicit RaiseChannel(QObject* parent = nullptr);
    ~RaiseChannel() override;

    // Listens at address, unless a window already does. A socket left by a program that ended
    // is replaced.
    bool listen(const QString& address);

signals:
    void asked();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Platform
