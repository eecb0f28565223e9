#include "DisplayFailureReport.h"

#include "CommandLine.h"
#include "Console.h"
#include "Translations.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

DisplayFailureReport::DisplayFailureReport(const QString& asked) {
    asked_ = asked.split(u';', Qt::SkipEmptyParts);
    previous_ = qInstallMessageHandler(&DisplayFailureReport::handle);
}

DisplayFailureReport::~DisplayFailureReport() {
    qInstallMessageHandler(previous_);
    for (const Message& message : std::as_const(held_)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previous_(message.type, context, message.text);
    }
    held_.clear();
}

void DisplayFailureReport::handle(QtMsgType type, const QMessageLogContext& context,
                                  const QString& text) {
    // Qt's only abort while it makes the application object: no platform could start.
    if (type == QtFatalMsg) report();
    held_.append({type, QByteArray(context.category), text});
}

// The platforms Qt found no plugin for, from its own words: "Could not find the Qt platform
// plugin "wayland" in """.
QStringList DisplayFailureReport::missingPlugins() {
    static const QRegularExpression notFound(
        QStringLiteral("^Could not find the Qt platform plugin \"([^\"]+)\""));
    QStringList missing;
    for (const Message& message : std::as_const(held_))
        if (const auto match = notFound.match(message.text); match.hasMatch())
            missing << match.captured(1);
    return missing;
}

void DisplayFailureReport::report() {
    using Platform::Console;
    // What the platforms said about the display, without Qt's guesses at a broken
    // installation ("Could not load the Qt platform plugin ... even though it was found").
    for (const Message& message : std::as_const(held_)) {
        if (qstrcmp(message.category, "qt.qpa.plugin") == 0) continue;
        const bool named = !message.category.isEmpty() && message.category != "default";
        Console::write(Console::Stream::Error,
                       named ? QStringLiteral("%1: %2\n")
                                   .arg(QString::fromLatin1(message.category), message.text)
                             : message.text + u'\n');
    }
    QStringList given;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        // A platform that the program chose in the user's place is not theirs to check.
        if (asked_.isEmpty() && qstrcmp(variable, "QT_QPA_PLATFORM") == 0) continue;
        if (!qEnvironmentVariableIsEmpty(variable))
            given << QStringLiteral("%1=%2").arg(QLatin1String(variable),
                                                 qEnvironmentVariable(variable));
    }
    // The application object exists far enough to install a translation.
    const Translations translations(QLocale::system());
    const QStringList missing = missingPlugins();
    const bool allMissing =
        !asked_.isEmpty() && std::all_of(asked_.cbegin(), asked_.cend(), [&](const QString& name) {
            return missing.contains(name);
        });
    if (allMissing) {
        // The session may well be running: what is missing is the plugin to reach it with.
        const QString name = asked_.first();
        const QString text =
            name.startsWith(QLatin1String("wayland"))
                ? tr("%1: Qt's Wayland platform plugin \"%2\" is not installed (%3). Install "
                     "the package qt6-wayland, or start the program without naming that platform, to "
                     "use X11 (XWayland).\n")
                : tr("%1: Qt's platform plugin \"%2\" is not installed (%3). Check the name "
                     "in QT_QPA_PLATFORM or -platform, or install the package that gives "
                     "it.\n");
        Console::write(Console::Stream::Error, text.arg(QCoreApplication::applicationName(), name,
                                                        given.join(QStringLiteral(", "))));
        std::_Exit(CommandLine::kNoDisplay);
    }
    Console::write(Console::Stream::Error,
                   tr("%1: the display cannot be opened (%2). Check that the desktop session it "
                      "names is running, or start the program from within that session.\n")
                       .arg(QCoreApplication::applicationName(), given.join(QStringLiteral(", "))));
    // Qt is half made: nothing of it may run on the way out.
    std::_Exit(CommandLine::kNoDisplay);
}
