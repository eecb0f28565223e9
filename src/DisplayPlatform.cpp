#include "DisplayPlatform.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QVersionNumber>

#include <cstring>

QString DisplayPlatform::asked(int argc, const char* const* argv) {
    // Qt takes the last -platform before "--", as its own parser does.
    QString named;
    for (int i = 1; i + 1 < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            named = QString::fromLocal8Bit(argv[i + 1]);
    if (!named.isEmpty()) return named;
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

QByteArray DisplayPlatform::preferred(const QString& asked, bool hasX11, bool hasWayland) {
    if (!asked.isEmpty() || !hasX11 || !hasWayland) return {};
    // Wayland stays as the fallback, should the X server not answer.
    return QByteArrayLiteral("xcb;wayland");
}

void DisplayPlatform::choose(int argc, const char* const* argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QByteArray platform =
        preferred(asked(argc, argv), !qEnvironmentVariableIsEmpty("DISPLAY"),
                  !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                      !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    // Natively on Wayland, Qt from 6.6 keeps the window through a restart of the compositor
    // (Plasma restarts KWin after a crash) instead of ending the program, when asked to.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_RECONNECT") &&
        QLibraryInfo::version() >= QVersionNumber(6, 6))
        qputenv("QT_WAYLAND_RECONNECT", "1");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

bool DisplayPlatform::allowsKeepAbove() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString DisplayPlatform::keepAboveRefused() {
    return tr("%1: --on-top has no effect here: on Wayland the desktop does not let a program keep "
              "its window above the others. Use the desktop's own \"Always on Top\" where it has "
              "one, or start the program on X11 (XWayland) with QT_QPA_PLATFORM=xcb.\n")
        .arg(QCoreApplication::applicationName());
}
