#include "CommandLine.h"

#include "Console.h"
#include "FileSystem.h"
#include "HelpText.h"
#include "ProgramFolders.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QStandardPaths>

#include <cstring>

namespace {

QString program() {
    return QCoreApplication::applicationName();
}

using Platform::Console;

QString paragraph(const QString& text) {
    return QStringLiteral("<p>%1</p>")
        .arg(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
}

// The parser's words for the help's frame, as translated (the program's Japanese first).
QString qtWord(const char* text) {
    static constexpr char kContext[] = "QCommandLineParser";
    return QCoreApplication::translate(kContext, text);
}

// "-u, --user-folder"
QString namesOf(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
    return names.join(QStringLiteral(", "));
}

// The options that ask for help or the version; Windows programs take /? for help.
constexpr const char* kTextOptions[] = {"-h", "--help", "-help", "-v", "--version", "-version",
#ifdef Q_OS_WIN
                                        "-?", "/?"
#endif
};

// Windows' rules for arguments read the backslash before a closing quote as a quote:
// "D:\" arrives as D:" (and "D:\Pages\" as D:\Pages"). No Windows name holds a quote.
QString folderGiven(QString argument) {
#ifdef Q_OS_WIN
    if (argument.endsWith(u'"')) argument.back() = u'\\';
#endif
    return argument;
}

// The arguments before "--", where options end.
template <typename Test>
bool anyOption(int argc, const char* const* argv, Test test) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (test(argv[i])) return true;
    return false;
}

template <typename Names = std::initializer_list<const char*>>
bool is(const char* argument, const Names& names) {
    for (const char* name : names)
        if (std::strcmp(argument, name) == 0) return true;
    return false;
}

// The argument as the system gave it. POSIX: argv's own bytes, since a name need not be UTF-8
// and Qt's arguments have U+FFFD in place of the rest. Windows: Qt's arguments are the command
// line's own UTF-16, while argv holds only what the ANSI code page can.
Platform::NativePath nativeArgument(const QString& argument, int argc, const char* const* argv) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return argument;
#else
    for (int i = argc - 1; i > 0; --i)
        if (QFile::decodeName(argv[i]) == argument) return argv[i];
    return QFile::encodeName(argument);
#endif
}

// Why a FOLDER given cannot be the page folder, by the system's cause.
constexpr struct {
    Platform::Cause cause;
    const char* text;
} kFolderRefusals[] = {
    {Platform::Cause::NotFound,
     QT_TRANSLATE_NOOP("CommandLine",
                       "there is no folder %1.\nCreate it first (or connect the drive it is on), "
                       "or give a folder that exists.")},
    {Platform::Cause::NotAFolder,
     QT_TRANSLATE_NOOP("CommandLine",
                       "%1 is a file, not a folder.\nGive the folder that holds the page files.")},
    {Platform::Cause::Permission,
     QT_TRANSLATE_NOOP("CommandLine",
                       "the folder %1 cannot be opened: no permission.\nGive a folder that you "
                       "may open.")},
};

// The keys of --hotkey: one combination with Ctrl, Alt or the Windows key, which typing never
// sends by itself; nothing when the text is no such combination.
std::optional<QKeyCombination> hotkeyOf(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
    const QKeyCombination keys = sequence[0];
    if (!(keys.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    return keys;
}

// QCommandLineParser's words in the help and in its errors, in the program's own translation
// too: it is searched before Qt's, whose Japanese reads differently from the program's.
[[maybe_unused]] constexpr const char* kParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
};

}  // namespace

QKeyCombination CommandLine::defaultHotkey() {
    return Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P;
}

CommandLine::CommandLine(int argc, const char* const* argv) {
    QStringList arguments = QCoreApplication::arguments();
#ifdef Q_OS_WIN
    for (QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        if (argument == QLatin1String("/?")) argument = QStringLiteral("--help");
    }
#endif
    QCommandLineParser parser;
    // One dash or two alike, as in Qt's own options (-platform), so that a word such as
    // "-platformtheme" is never read as short options with an -h among them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList description{
        tr("Five pages of fifteen text boxes, each with a Copy button that puts its text on\n"
           "the clipboard. The pages are the files pvx1.txt to pvx5.txt in the page folder:\n"
           "FOLDER if it is given, your own folder with --user-folder, and the current\n"
           "folder otherwise.")};
#ifdef Q_OS_WIN
    description << tr(
        "Started in the Windows folder or in the folder the program was "
        "installed in, it\nkeeps the pages in your own folder.");
#endif
#ifdef Q_OS_WIN
    const QString userHelp =
        tr("Keep the pages in your own folder, %1, which is created when first used. The "
           "Start menu starts the program this way.");
    const QStringList helpNames{QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")};
#else
    const QString userHelp =
        tr("Keep the pages in your own folder, %1, which is created when first used. The "
           "desktop menu starts the program this way.");
    const QStringList helpNames{QStringLiteral("h"), QStringLiteral("help")};
#endif
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user-folder")},
                                  userHelp.arg(QDir::toNativeSeparators(userFolder())));
    const QCommandLineOption onTop(QStringLiteral("on-top"),
                                   tr("Keep the window above other windows. Natively on Wayland "
                                      "the desktop does not allow it; the program says so."));
    const QCommandLineOption show(
        QStringLiteral("show"),
        tr("Bring up the window already running for the page folder, if there is one, and end; "
           "start as usual otherwise."));
    const QCommandLineOption hotkey(
        QStringLiteral("hotkey"),
        tr("Bring the window up from any program with KEYS, and send it back with them again "
           "(%1 unless given; none turns it off). On Wayland the desktop is asked for them "
           "where it offers global shortcuts (Plasma, GNOME 48); elsewhere, let the desktop's "
           "keyboard settings run '%2 --show' instead.")
            .arg(QKeySequence(defaultHotkey()).toString(QKeySequence::PortableText), program()),
        QStringLiteral("KEYS"));
    const QCommandLineOption paste(
        QStringLiteral("paste"),
        tr("After Copy, paste the text into the window that was active before this one."));
    const QCommandLineOption help(helpNames, tr("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     tr("Show the version and exit."));
    parser.addOption(user);
    parser.addOption(onTop);
    parser.addOption(show);
    parser.addOption(hotkey);
    parser.addOption(paste);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QString(), QStringLiteral("[FOLDER]"));

    // Qt's help breaks Japanese lines by characters, not by their width, and a path anywhere.
    HelpText helpText;
    helpText.usage = qtWord("Usage: %1")
                         .arg(arguments.value(0, program()) + u' ' + qtWord("[options]") +
                              QStringLiteral(" [FOLDER]"));
    helpText.description = description;
    helpText.optionsTitle = qtWord("Options:");
    for (const QCommandLineOption* option : {&user, &onTop, &help, &version})
        helpText.options.append({namesOf(*option), option->description()});
    helpText.argumentsTitle = qtWord("Arguments:");
    helpText.arguments.append(
        {QStringLiteral("FOLDER"), tr("The page folder, instead of the current folder.")});
    helpText.unbreakable << QDir::toNativeSeparators(userFolder());

    const bool parsed = parser.parse(arguments);
    // Help and version win over everything else, as with GNU programs.
    if (parser.isSet(help)) {
        outcome_ = Outcome::Help;
        text_ = helpText.plain();
        windowText_ = helpText.html();
        plainWindowText_ = text_;
        return;
    }
    if (parser.isSet(version)) {
        outcome_ = Outcome::Version;
        text_ = QStringLiteral("%1 %2\n").arg(program(), QCoreApplication::applicationVersion());
        windowText_ = text_.trimmed();
        return;
    }
    const QStringList folders = parser.positionalArguments();
    QString error;
    if (!parsed)
        error = parser.errorText();
    else if (folders.size() > 1)
        error = tr("Give one page folder, not %1.").arg(folders.size());
    else if (!folders.isEmpty() && parser.isSet(user))
        error = tr("Give either a FOLDER or --user-folder, not both.");
    else if (parser.isSet(hotkey) && parser.value(hotkey) != QLatin1String("none") &&
             !hotkeyOf(parser.value(hotkey)))
        error = tr("--hotkey takes keys with Ctrl, Alt or Meta, such as %1, or none; not '%2'.")
                    .arg(QKeySequence(defaultHotkey()).toString(QKeySequence::PortableText),
                         parser.value(hotkey));
    if (!error.isEmpty()) {
        outcome_ = Outcome::UsageError;
        text_ = tr("%1: %2\nTry '%1 --help' for more information.\n").arg(program(), error);
        // Started from a shortcut, the user cannot ask for the help: it comes with the error.
        windowText_ = paragraph(error) + helpText.html();
        plainWindowText_ = error + QStringLiteral("\n\n") + helpText.plain();
        return;
    }
    onTop_ = parser.isSet(onTop);
    show_ = parser.isSet(show);
    paste_ = parser.isSet(paste);
    hotkeyGiven_ = parser.isSet(hotkey);
    if (hotkeyGiven_) hotkey_ = hotkeyOf(parser.value(hotkey));
    if (!folders.isEmpty()) {
        checkFolder(folderGiven(folders.first()), argc, argv);
    } else if (parser.isSet(user) || Platform::startedInProgramsPlace()) {
        // Task Manager's "Run new task" starts programs in System32, a shortcut made from the
        // installed program in its folder: neither is a place for the user's pages.
        inUserFolder_ = true;
        folder_ = Platform::nativePath(userFolder());
    } else {
        folder_ = Platform::workingFolder();
    }
}

// The system's own answer, for the name's own bytes.
void CommandLine::checkFolder(const QString& given, int argc, const char* const* argv) {
    const auto entered = Platform::openFolder(nativeArgument(given, argc, argv));
    if (entered.ok()) {
        folder_ = entered.value();
        return;
    }
    const QString path = Platform::shownPath(QFileInfo(given).absoluteFilePath());
    QString why = tr("the folder %1 cannot be opened: %2.").arg(path, entered.error().systemText);
    for (const auto& refusal : kFolderRefusals)
        if (refusal.cause == entered.error().cause) why = tr(refusal.text).arg(path);
    outcome_ = Outcome::BadFolder;
    text_ = QStringLiteral("%1: %2\n").arg(program(), why);
    windowText_ = tr("Vantrelix cannot start: %1").arg(why);
}

int CommandLine::status() const {
    return outcome_ == Outcome::UsageError || outcome_ == Outcome::BadFolder ? kUsage : 0;
}

int CommandLine::answer() const {
    if (outcome_ != Outcome::Run)
        Console::write(status() == 0 ? Console::Stream::Output : Console::Stream::Error, text_);
    return status();
}

bool CommandLine::answersInWindow() const {
#ifdef Q_OS_WIN
    // A window program started from a shortcut or Explorer has no console to write to; an error
    // is shown in a window even to one started from a console, where it would be easy to miss.
    const bool console = Console::attach();
    return outcome_ != Outcome::Run && (status() != 0 || !console);
#else
    return false;
#endif
}

bool CommandLine::asksForText(int argc, const char* const* argv) {
    return anyOption(argc, argv, [](const char* argument) { return is(argument, kTextOptions); });
}

bool CommandLine::hasDisplay(int argc, const char* const* argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        if (!qEnvironmentVariableIsEmpty(variable)) return true;
    return anyOption(argc, argv, [](const char* argument) {
        return is(argument, {"-platform", "--platform", "-display", "--display"});
    });
#else
    // Windows and macOS always have their own screen.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

int CommandLine::reportNoDisplay() {
    Console::write(Console::Stream::Error,
                   tr("%1: there is no display to show the window on (neither DISPLAY nor "
                      "WAYLAND_DISPLAY is set); start it from a desktop session.\n")
                       .arg(program()));
    return kNoDisplay;
}

QString CommandLine::userFolder() {
    // On Windows named as the installer makes it, and Explorer then shows it.
    if (const QString roaming = Platform::roamingDataFolder(); !roaming.isEmpty())
        return roaming + QStringLiteral("\\Vantrelix");
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
