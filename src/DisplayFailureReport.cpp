#include "DisplayFailureReport.h"

#include "CommandLine.h"
#include "Console.h"
#include "Translations.h"

#include <QLocale>

#include <cstdlib>

DisplayFailureReport::DisplayFailureReport() {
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

void DisplayFailureReport::report() {
    using Platform::Console;
    // What the platforms said about the display, without Qt's guesses at a broken
    // installation ("Could not load the Qt platform plugin ... even though it was found").
    for (const Message& message : std::as_const(held_))
        if (qstrcmp(message.category, "qt.qpa.plugin") != 0)
            Console::write(Console::Stream::Error,
                           QStringLiteral("%1: %2\n")
                               .arg(QString::fromLatin1(message.category), message.text));
    QStringList given;
    for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            given << QStringLiteral("%1=%2").arg(QLatin1String(variable),
                                                 qEnvironmentVariable(variable));
    // The application object exists far enough to install a translation.
    const Translations translations(QLocale::system());
    Console::write(Console::Stream::Error,
                   tr("%1: the display cannot be opened (%2). Check that the desktop session it "
                      "names is running, or start the program from within that session.\n")
                       .arg(QCoreApplication::applicationName(), given.join(QStringLiteral(", "))));
    // Qt is half made: nothing of it may run on the way out.
    std::_Exit(CommandLine::kNoDisplay);
}
