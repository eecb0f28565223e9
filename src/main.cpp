#include "AlwaysOnTop.h"
#include "AnswerBox.h"
#include "BoxText.h"
#include "CommandLine.h"
#include "Console.h"
#include "DisplayLossWatch.h"
#include "FileSystem.h"
#include "FirstPaintExit.h"
#include "PageWindow.h"
#include "PaletteAccess.h"
#include "PasteTarget.h"
#include "RelaunchCommand.h"
#include "ShowRequests.h"
#include "SignalWatcher.h"
#include "TaskbarIdentity.h"
#include "Translations.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include "DisplayFailureReport.h"
#endif
#include "DisplayPlatform.h"

#include <cstdio>
#include <optional>

namespace {

// The page folder's full path; the per-user folder is created on first use. Nothing when it
// cannot be had.
std::optional<Platform::NativePath> pageFolder(const CommandLine& commandLine) {
    if (!commandLine.inUserFolder()) return commandLine.folder();
    if (!QDir().mkpath(CommandLine::userFolder())) return std::nullopt;
    auto opened = Platform::openFolder(commandLine.folder());
    if (!opened) return std::nullopt;
    return std::move(opened).value();
}

// Help, the version or an error; in a message box too where no console shows it (a window
// program started on Windows from a shortcut or Explorer).
int answer(const CommandLine& commandLine) {
    const bool inWindow = commandLine.answersInWindow();
    const int status = commandLine.answer();
    if (!inWindow) return status;
    AnswerBox box(status == 0 ? QMessageBox::Information : QMessageBox::Critical, QString(),
                  commandLine.plainWindowText());
    BoxText::setFitted(box, commandLine.windowText());
    box.exec();
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Qt ships inside the program's folder. A QT_PLUGIN_PATH that another program set for its own
    // Qt would be searched first, and a foreign platform plugin there stops the start; Qt reads
    // it when the application object is made.
    qunsetenv("QT_PLUGIN_PATH");
#endif
    // Before any window, so that all of them go with the Start menu's shortcut on the taskbar.
    Platform::TaskbarIdentity::claimForProcess(QStringLiteral(VANTRELIX_APP_ID));
    // The per-user folder is named after the program: ~/.local/share/vantrelix.
    QCoreApplication::setApplicationName(QStringLiteral("vantrelix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTRELIX_VERSION));

    // Qt aborts when a QApplication finds no display, so what can be answered without a window is
    // answered before one is made. On Windows, only where a console shows it.
    if ((CommandLine::asksForText(argc, argv) && Platform::Console::attach()) ||
        !CommandLine::hasDisplay(argc, argv)) {
        QCoreApplication app(argc, argv);
        const Translations translations(QLocale::system());
        const CommandLine commandLine(argc, argv);
        if (commandLine.outcome() != CommandLine::Outcome::Run) return commandLine.answer();
        return CommandLine::reportNoDisplay();
    }

    // What the user named, before the choice below names a platform in their place.
    const QString platformAsked = DisplayPlatform::asked(argc, argv);
    DisplayPlatform::choose(argc, argv);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A display that is named but cannot be opened is reported as one that is missing.
    std::optional<DisplayFailureReport> displayFailure(std::in_place, platformAsked);
#endif
    QApplication app(argc, argv);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    displayFailure.reset();
#endif
    // Lets window managers and Wayland match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTRELIX_APP_ID));
    const Translations translations(QLocale::system());
    const CommandLine commandLine(argc, argv);
    if (commandLine.outcome() != CommandLine::Outcome::Run) return answer(commandLine);
    const auto folder = pageFolder(commandLine);
    if (!folder) {
        const QString failure = CommandLine::tr(
                                    "The page folder %1 cannot be created or opened. Check that "
                                    "you may write in the folder above it.")
                                    .arg(QDir::toNativeSeparators(CommandLine::userFolder()));
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(failure));
        // Started from the desktop menu, there is no terminal to read that in.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantrelix"), QString());
        BoxText::setFitted(box, failure);
        box.exec();
        return 1;
    }
    // The pages are reached by the folder's full path from here on.
    Platform::leaveWorkingFolder();
    const QString showAddress = ShowRequests::addressFor(*folder);
    if (commandLine.show()) {
        Platform::PasteTarget::allowActivation();
        if (ShowRequests::askRunning(showAddress)) return 0;
    }

    // Before start-up, so that a request to end during it waits for the event loop.
    Platform::SignalWatcher endRequests;
    PageWindow window;
    const AlwaysOnTop onTop(window, commandLine.onTop());
    if (commandLine.onTop() && !DisplayPlatform::allowsKeepAbove())
        Platform::Console::write(Platform::Console::Stream::Error,
                                 DisplayPlatform::keepAboveRefused());
    // After the window's flags are set: a button pinned from it starts the program on the pages
    // it shows, the zip's beside the program too.
    std::optional<Platform::TaskbarIdentity> taskbarIdentity;
    if (Platform::TaskbarIdentity::available())
        taskbarIdentity.emplace(
            window.winId(), QStringLiteral(VANTRELIX_APP_ID),
            relaunchCommand(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                            Platform::shownPath(Platform::pathText(*folder)),
                            commandLine.inUserFolder()),
            QStringLiteral("Vantrelix"));
    WindowServices services(window);
    WindowController controller(services, PageStore(*folder), DraftStore::inUserData());
    controller.wireEvents();
    PaletteAccess palette(services, controller,
                          {commandLine.hotkey(), commandLine.hotkeyGiven(),
                           CommandLine::defaultHotkey(), commandLine.paste(), showAddress});
    // Qt ends the process at once when the display goes: the edits are kept first.
    const DisplayLossWatch displayLoss([&controller] { controller.keepNow(); });
    const FirstPaintExit benchmarkExit(&window);

    window.show();  // its aboutToOpen runs start-up before the window appears
    palette.start();
    // SIGTERM, SIGHUP and SIGINT close the window as its close button would: at once without
    // unstored edits, after the close question with them.
    QObject::connect(&endRequests, &Platform::SignalWatcher::endRequested, &window,
                     &QWidget::close);
    endRequests.start();
    return app.exec();
}
