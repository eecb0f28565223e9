#include "CommandLine.h"

#include "FileSystem.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace {

QString program() {
    return QCoreApplication::applicationName();
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The arguments before "--", where options end.
template <typename Test>
bool anyOption(int argc, const char* const* argv, Test test) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (test(argv[i])) return true;
    return false;
}

bool is(const char* argument, std::initializer_list<const char*> names) {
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
                       "%1: there is no folder %2.\nCreate it first, or give a folder that "
                       "exists.\n")},
    {Platform::Cause::NotAFolder,
     QT_TRANSLATE_NOOP("CommandLine",
                       "%1: %2 is a file, not a folder.\nGive the folder that holds the page "
                       "files.\n")},
    {Platform::Cause::Permission,
     QT_TRANSLATE_NOOP("CommandLine", "%1: the folder %2 cannot be opened: no permission.\n")},
};

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
    QCommandLineParser parser;
    // One dash or two alike, as in Qt's own options (-platform), so that a word such as
    // "-platformtheme" is never read as short options with an -h among them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        tr("Five pages of fifteen text boxes, each with a Copy button that puts its text on\n"
           "the clipboard. The pages are the files pvx1.txt to pvx5.txt in the page folder:\n"
           "FOLDER if it is given, your own folder with --user-folder, and the current\n"
           "folder otherwise."));
    const QCommandLineOption user(
        {QStringLiteral("u"), QStringLiteral("user-folder")},
        tr("Keep the pages in your own folder, %1, which is created when first used. The "
           "desktop menu starts the program this way.")
            .arg(QDir::toNativeSeparators(userFolder())));
    const QCommandLineOption onTop(QStringLiteral("on-top"),
                                   tr("Keep the window above other windows."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     tr("Show the version and exit."));
    parser.addOption(user);
    parser.addOption(onTop);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 tr("The page folder, instead of the current folder."),
                                 QStringLiteral("[FOLDER]"));

    const bool parsed = parser.parse(QCoreApplication::arguments());
    // Help and version win over everything else, as with GNU programs.
    if (parser.isSet(help)) {
        outcome_ = Outcome::Help;
        text_ = parser.helpText();
        return;
    }
    if (parser.isSet(version)) {
        outcome_ = Outcome::Version;
        text_ = QStringLiteral("%1 %2\n").arg(program(), QCoreApplication::applicationVersion());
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
    if (!error.isEmpty()) {
        outcome_ = Outcome::UsageError;
        text_ = tr("%1: %2\nTry '%1 --help' for more information.\n").arg(program(), error);
        return;
    }
    onTop_ = parser.isSet(onTop);
    if (parser.isSet(user))
        folder_ = userFolder();
    else if (!folders.isEmpty())
        enterFolder(folders.first(), nativeArgument(folders.first(), argc, argv));
}

// Entering the folder is the check: the system's own answer, for the name's own bytes.
void CommandLine::enterFolder(const QString& given, const Platform::NativePath& native) {
    const auto entered = Platform::enterFolder(native);
    if (entered.ok()) return;
    const QString path = QDir::toNativeSeparators(QFileInfo(given).absoluteFilePath());
    outcome_ = Outcome::BadFolder;
    for (const auto& refusal : kFolderRefusals) {
        if (refusal.cause != entered.error().cause) continue;
        text_ = tr(refusal.text).arg(program(), path);
        return;
    }
    text_ = tr("%1: the folder %2 cannot be opened: %3.\n")
                .arg(program(), path, entered.error().systemText);
}

int CommandLine::answer() const {
    switch (outcome_) {
        case Outcome::Help:
        case Outcome::Version:
            print(stdout, text_);
            return 0;
        case Outcome::UsageError:
        case Outcome::BadFolder:
            print(stderr, text_);
            return kUsage;
        case Outcome::Run:
            break;
    }
    return 0;
}

bool CommandLine::asksForText(int argc, const char* const* argv) {
    return anyOption(argc, argv, [](const char* argument) {
        return is(argument, {"-h", "--help", "-help", "-v", "--version", "-version"});
    });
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
    print(stderr, tr("%1: there is no display to show the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); start it from a desktop session.\n")
                      .arg(program()));
    return kNoDisplay;
}

QString CommandLine::userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
