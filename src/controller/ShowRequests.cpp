#include "ShowRequests.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#if VANTRELIX_SHOW_REQUESTS
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";

QByteArray bytesOf(const Platform::NativePath& folder) {
#ifdef Q_OS_WIN
    // Windows' names are the same in any case.
    return folder.toCaseFolded().toUtf8();
#else
    return folder;
#endif
}

}  // namespace

QString ShowRequests::addressFor(const Platform::NativePath& folder) {
    const QString name =
        QStringLiteral("show-") +
        QString::fromLatin1(
            QCryptographicHash::hash(bytesOf(folder), QCryptographicHash::Sha256).toHex().left(32));
#ifdef Q_OS_WIN
    // Pipes share one name space: the user's name keeps users apart, the pipe's access list
    // keeps the others out.
    return QStringLiteral("vantrelix-%1-%2").arg(qEnvironmentVariable("USERNAME"), name);
#else
    // Qt makes sure the runtime folder is the user's own and closed to others.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString folderPath = runtime + QStringLiteral("/vantrelix");
    if (!QDir().mkpath(folderPath) ||
        !QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return folderPath + u'/' + name;
#endif
}

ShowRequests::ShowRequests(QObject* parent) : QObject(parent) {}

#if VANTRELIX_SHOW_REQUESTS

bool ShowRequests::askRunning(const QString& address) {
    if (address.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(kAnswerMs)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    return socket.readLine() == kAnswer;
}

bool ShowRequests::listen(const QString& address) {
    if (address.isEmpty()) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &ShowRequests::answer);
    if (server_->listen(address)) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalSocket probe;
    probe.connectToServer(address);
    if (probe.waitForConnected(kAnswerMs)) return false;
    QLocalServer::removeServer(address);
    return server_->listen(address);
}

void ShowRequests::answer() {
    while (QLocalSocket* const socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kRequest) {
                emit showRequested();
                socket->write(kAnswer);
            }
            socket->disconnectFromServer();
        });
    }
}

#else

// A Qt without its network module has no local sockets: every start opens a window.
bool ShowRequests::askRunning(const QString&) {
    return false;
}

bool ShowRequests::listen(const QString&) {
    return false;
}

void ShowRequests::answer() {}

#endif
