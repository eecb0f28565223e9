#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Which of Qt's display platforms the window goes on, where a desktop offers more than one. On a
// Wayland desktop with XWayland (DISPLAY set too), X11 is chosen unless the user named a
// platform: there the logout asks through the session manager, the desktop draws the title bar
// and --on-top keeps the window above (docs/wayland.md).
class DisplayPlatform {
    Q_DECLARE_TR_FUNCTIONS(DisplayPlatform)

public:
    // The platform the user named: -platform's value, else QT_QPA_PLATFORM; empty when Qt
    // chooses.
    static QString asked(int argc, const char* const* argv);
    // The platform to name for Qt when the user named none; empty leaves it to Qt.
    static QByteArray preferred(const QString& asked, bool hasX11, bool hasWayland);
    // Before the application object, which reads what is set here from the environment.
    static void choose(int argc, const char* const* argv);

    // After the application object: whether the platform lets a window keep itself above
    // others (Wayland has no such request).
    static bool allowsKeepAbove();
    // Said once, on standard error, when --on-top cannot be had here.
    static QString keepAboveRefused();
};
