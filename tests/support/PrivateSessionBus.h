#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A session bus of a test's own (dbus-daemon), for stand-ins of the desktop's services written
// in Python with dbus and gi; DBUS_SESSION_BUS_ADDRESS points at it once it has started.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // Debian's own first: its python3 is the one with Debian's dbus and gi.
    static QString python() {
        const QString debian =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        return debian.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3"))
                                : debian;
    }

    // What this machine lacks for it, for the test's skip; empty when nothing.
    static QString missing() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            python().isEmpty())
            return QStringLiteral(
                "dbus-daemon or python3 is missing (scripts/install-deps.sh test)");
        if (QProcess::execute(
                python(),
                {QStringLiteral("-c"), QStringLiteral("import dbus, dbus.mainloop.glib, gi")}) != 0)
            return QStringLiteral(
                "python3-dbus or python3-gi is missing (scripts/install-deps.sh test)");
        return {};
    }

    // Its socket goes in folder. Empty on success, else what went wrong.
    QString start(const QString& folder) {
        daemon_.start(
            QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:dir=") + folder});
        if (!daemon_.waitForStarted()) return QStringLiteral("dbus-daemon did not start");
        const QDeadlineTimer deadline(10000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(int(deadline.remainingTime()));
        const QByteArray address = daemon_.readLine().trimmed();
        if (!address.startsWith("unix:"))
            return QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return {};
    }

private:
    QProcess daemon_;
};
