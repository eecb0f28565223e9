#pragma once

#include "FileSystem.h"
#include "RaiseChannel.h"

#include <QObject>
#include <QString>

// `vantrelix --show`: the running window of a page folder hears a second start's request to
// come forward on a local socket that only this user can reach (a 0700 folder of the user's
// runtime folder on Linux, a pipe closed to other users on Windows), named after the folder's
// full path.
class ShowRequests : public QObject {
    Q_OBJECT
public:
    // How long a second start waits for the running window's answer.
    static constexpr int kAnswerMs = 3000;

    // The socket's name for the page folder; empty where the user has no private place for it.
    static QString addressFor(const Platform::NativePath& folder);
    // Asks the window listening at address to come forward; true once it has said it did.
    static bool askRunning(const QString& address);

    explicit ShowRequests(QObject* parent = nullptr);

    // Listens at address, unless a window already does (one started without --show on the same
    // folder) or address is empty. A socket left by a program that ended is replaced.
    bool listen(const QString& address);

signals:
    void showRequested();

private:
    Platform::RaiseChannel channel_;
};
