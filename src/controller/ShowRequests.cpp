#include "ShowRequests.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace {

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
    return QStringLiteral("\\\\.\\pipe\\vantrelix-%1-%2")
        .arg(qEnvironmentVariable("USERNAME"), name);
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

ShowRequests::ShowRequests(QObject* parent) : QObject(parent) {
    connect(&channel_, &Platform::RaiseChannel::asked, this, &ShowRequests::showRequested);
}

bool ShowRequests::askRunning(const QString& address) {
    return !address.isEmpty() && Platform::RaiseChannel::ask(address, kAnswerMs);
}

bool ShowRequests::listen(const QString& address) {
    return !address.isEmpty() && channel_.listen(address);
}
