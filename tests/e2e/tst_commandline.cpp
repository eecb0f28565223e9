#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unicode/uchar.h>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// The real program's command line: what it prints, its exit status, and which folder the page
// files go into. Each run has a fresh home, data and working folder of its own.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void worksInTheFolderGiven_data();
    void worksInTheFolderGiven();
    void folderNamedInBytes_data();
    void folderNamedInBytes();
    void endsAfterFirstPaintForTheStartupBenchmark();
    void helpFitsTheTerminal_data();
    void helpFitsTheTerminal();

private:
    // Every file and folder under the test's folder, as paths relative to it.
    QStringList tree() const;
    QString path(QString text) const { return text.replace("{tmp}", tmp_->path()); }
    QRegularExpression pattern(QString text) const {
        return QRegularExpression(text.replace("{tmp}", QRegularExpression::escape(tmp_->path())));
    }
    QProcessEnvironment environment(const QStringList& settings) const;

    std::unique_ptr<QTemporaryDir> tmp_;
};

void TestCommandLine::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    for (const char* folder : {"cwd", "home", "runtime", "pages"})
        QVERIFY(QDir(tmp_->path()).mkdir(folder));
    QFile::setPermissions(tmp_->filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(tmp_->filePath("pages/a-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList TestCommandLine::tree() const {
    QStringList found;
    QDirIterator it(tmp_->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(tmp_->path()).relativeFilePath(it.next());
    found.sort();
    return found;
}

QProcessEnvironment TestCommandLine::environment(const QStringList& settings) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "LANGUAGE", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    // English, in UTF-8: Qt from 6.5 warns on standard error about a locale that is not.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    env.insert("HOME", tmp_->filePath("home"));
    env.insert("XDG_RUNTIME_DIR", tmp_->filePath("runtime"));
    for (const QString& setting : settings) {
        const qsizetype equals = setting.indexOf(u'=');
        env.insert(setting.left(equals), path(setting.mid(equals + 1)));
    }
    return env;
}

void TestCommandLine::answersWithoutWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("settings");  // NAME=VALUE; no display unless one is set
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // regular expressions the whole output must match
    QTest::addColumn<QString>("err");

    const QString help =
        "^Usage: \\S*vantrelix \\[options\\] \\[FOLDER\\]\\n(.|\\n)*"
        "-u, --user-folder +Keep the pages in your own folder,\\s+"
        "{tmp}/home/.local/share/vantrelix,(.|\\n)*"
        "--on-top +Keep the window above other windows\\. Natively "
        "on\\s+Wayland\\s+the\\s+desktop\\s+"
        "does\\s+not\\s+allow\\s+it;\\s+the\\s+program\\s+says\\s+so\\.(.|\\n)*--help(.|\\n)*--"
        "version";
    const QStringList offscreen{"QT_QPA_PLATFORM=offscreen"};
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0 << help << "^$";
    QTest::newRow("-h with a display") << QStringList{"-h"} << offscreen << 0 << help << "^$";
    QTest::newRow("--help wins over a bad folder")
        << QStringList{"{tmp}/missing", "--help"} << QStringList{} << 0 << help << "^$";
    QTest::newRow("--help in Japanese")
        << QStringList{"--help"} << QStringList{"LC_ALL=ja_JP.UTF-8", "LANG=ja_JP.UTF-8"} << 0
        << "^使い方：\\S*vantrelix \\[オプション\\] \\[FOLDER\\]\\n"
           "(.|\\n)*\\nオプション：\\n(.|\\n)*ユーザー専用のフォルダー(.|\\n)*\\n引数：\\n"
        << "^$";
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0
                               << "^vantrelix " VANTRELIX_VERSION "\\n$"
                               << "^$";
    QTest::newRow("-v with a display")
        << QStringList{"-v"} << offscreen << 0 << "^vantrelix " VANTRELIX_VERSION "\\n$"
        << "^$";

    // A wrong folder: exit status 2 and one clear message, with or without a display.
    for (const bool display : {false, true}) {
        const QStringList settings = display ? offscreen : QStringList{};
        const char* where = display ? "with a display" : "without one";
        QTest::addRow("missing folder, %s", where)
            << QStringList{"{tmp}/missing"} << settings << 2 << "^$"
            << "^vantrelix: there is no folder {tmp}/missing\\.\\n";
        QTest::addRow("missing parent, %s", where)
            << QStringList{"{tmp}/missing/pages"} << settings << 2 << "^$"
            << "^vantrelix: there is no folder {tmp}/missing/pages\\.\\n";
        QTest::addRow("a file, %s", where)
            << QStringList{"{tmp}/pages/a-file"} << settings << 2 << "^$"
            << "^vantrelix: {tmp}/pages/a-file is a file, not a folder\\.\\n";
        QTest::addRow("unknown option, %s", where)
            << QStringList{"--frobnicate"} << settings << 2 << "^$"
            << "^vantrelix: Unknown option 'frobnicate'\\.\\nTry 'vantrelix --help' for more "
               "information\\.\\n$";
        QTest::addRow("two folders, %s", where)
            << QStringList{"{tmp}/pages", "{tmp}/cwd"} << settings << 2 << "^$"
            << "^vantrelix: Give one page folder, not 2\\.\\n";
        QTest::addRow("a folder and --user-folder, %s", where)
            << QStringList{"--user-folder", "{tmp}/pages"} << settings << 2 << "^$"
            << "^vantrelix: Give either a FOLDER or --user-folder, not both\\.\\n";
    }
    QTest::newRow("missing folder in Japanese")
        << QStringList{"{tmp}/missing"} << QStringList{"LC_ALL=ja_JP.UTF-8", "LANG=ja_JP.UTF-8"}
        << 2 << "^$"
        << "^vantrelix: フォルダー「{tmp}/missing」がありません。\\n";
    // Qt's own errors in the program's words.
    const QStringList japanese{"LC_ALL=ja_JP.UTF-8", "LANG=ja_JP.UTF-8"};
    QTest::newRow("unknown option in Japanese")
        << QStringList{"--frobnicate"} << japanese << 2 << "^$"
        << "^vantrelix: 「frobnicate」というオプションはありません。\\n"
           "詳しくは「vantrelix --help」を実行してください。\\n$";
    QTest::newRow("unknown options in Japanese")
        << QStringList{"--frobnicate", "-x"} << japanese << 2 << "^$"
        << "^vantrelix: 次のオプションはありません：frobnicate, x。\\n";
    QTest::newRow("a value for --user-folder in Japanese")
        << QStringList{"--user-folder=here"} << japanese << 2 << "^$"
        << "^vantrelix: 「--user-folder」には値を指定できません。\\n";

    // No display: one line instead of Qt's abort.
    const QString noDisplay =
        "^vantrelix: there is no display to show the window on \\(neither "
        "DISPLAY nor WAYLAND_DISPLAY is set\\); start it from a desktop "
        "session\\.\\n$";
    QTest::newRow("no display") << QStringList{} << QStringList{} << 1 << "^$" << noDisplay;
    QTest::newRow("no display, a folder")
        << QStringList{"{tmp}/pages"} << QStringList{} << 1 << "^$" << noDisplay;
    QTest::newRow("no display, --user-folder")
        << QStringList{"--user-folder"} << QStringList{} << 1 << "^$" << noDisplay;

    // A display that is named but cannot be opened: the same status, the name, and none of
    // Qt's advice to reinstall. What the platforms said may come first, in lines that differ
    // between Qt's releases and with the plugins installed ("Failed to create wl_display" from
    // the Wayland one).
    const QString cannotOpen =
        "^((?![^\\n]*(einstall|even though))[^\\n]*\\n)*"
        "vantrelix: the display cannot be opened \\(%1\\)\\. "
        "Check that the desktop session it names is running, or start the program from within "
        "that session\\.\\n$";
    QTest::newRow("DISPLAY of no server") << QStringList{} << QStringList{"DISPLAY=:987"} << 1
                                          << "^$" << cannotOpen.arg("DISPLAY=:987");
    QTest::newRow("DISPLAY that is no display name")
        << QStringList{"{tmp}/pages"} << QStringList{"DISPLAY=garbage"} << 1 << "^$"
        << cannotOpen.arg("DISPLAY=garbage");
    QTest::newRow("WAYLAND_DISPLAY of no compositor")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-987"} << 1 << "^$"
        << cannotOpen.arg("WAYLAND_DISPLAY=wayland-987");
    // Installed or not, Qt's Wayland plugin tried first is never named as a display missing.
    QTest::newRow("WAYLAND_DISPLAY of no compositor, QT_QPA_PLATFORM=wayland")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-987", "QT_QPA_PLATFORM=wayland"}
        << 1 << "^$"
        << "^((?![^\\n]*(einstall|even though))[^\\n]*\\n)*vantrelix: (the display cannot be "
           "opened \\(QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=wayland-987\\)|Qt's Wayland "
           "platform plugin \"wayland\" is not installed)";
    // Both displays and no platform named: X11 first, and the platform chosen for the user is
    // not given as theirs.
    QTest::newRow("DISPLAY and WAYLAND_DISPLAY of no server")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-987", "DISPLAY=:987"} << 1 << "^$"
        << "^qt\\.qpa\\.xcb: [^\\n]*:987\\n((?![^\\n]*(einstall|even though))[^\\n]*\\n)*"
           "vantrelix: the display cannot be opened \\(WAYLAND_DISPLAY=wayland-987, "
           "DISPLAY=:987\\)\\. ";
    // A platform whose plugin is not there: named, with the package for Wayland's, whether the
    // platform comes from the environment or the command line. (Names no plugin has, so that
    // the rows hold with qt6-wayland installed or not.)
    QTest::newRow("a Wayland plugin that is not installed")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland-none"} << 1 << "^$"
        << "^vantrelix: Qt's Wayland platform plugin \"wayland-none\" is not installed "
           "\\(QT_QPA_PLATFORM=wayland-none\\)\\. Install the package qt6-wayland, or start "
           "the program without naming that platform, to use X11 \\(XWayland\\)\\.\\n$";
    QTest::newRow("-platform of no plugin, beside a display")
        << QStringList{"-platform", "nonesuch", "{tmp}/pages"} << QStringList{"DISPLAY=:987"} << 1
        << "^$"
        << "^vantrelix: Qt's platform plugin \"nonesuch\" is not installed \\(DISPLAY=:987\\)"
           "\\. Check the name in QT_QPA_PLATFORM or -platform, or install the package that "
           "gives it\\.\\n$";
    QTest::newRow("display that cannot be opened, in Japanese")
        << QStringList{} << QStringList{"DISPLAY=:987", "LC_ALL=ja_JP.UTF-8", "LANG=ja_JP.UTF-8"}
        << 1 << "^$"
        << "(^|\\n)vantrelix: ディスプレイを開けません（DISPLAY=:987）。";
}

void TestCommandLine::answersWithoutWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QStringList before = tree();
    QProcess program;
    program.setProcessEnvironment(environment(settings));
    program.setWorkingDirectory(tmp_->filePath("cwd"));
    for (QString& argument : arguments) argument = path(argument);
    program.start(QStringLiteral(VANTRELIX), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(pattern(out).match(stdOut).hasMatch(), qPrintable("standard output: " + stdOut));
    QVERIFY2(pattern(err).match(stdErr).hasMatch(), qPrintable("standard error: " + stdErr));
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(tree(), before);  // no page file, no folder, nothing
}

void TestCommandLine::worksInTheFolderGiven_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("pages");  // where the five page files must appear
    const QStringList offscreen{"QT_QPA_PLATFORM=offscreen"};
    QTest::newRow("no folder: the working directory") << QStringList{} << offscreen << "cwd";
    QTest::newRow("absolute folder") << QStringList{"{tmp}/pages"} << offscreen << "pages";
    QTest::newRow("relative folder") << QStringList{"../pages"} << offscreen << "pages";
    QTest::newRow("-platform instead of a display")
        << QStringList{"-platform", "offscreen", "{tmp}/pages"} << QStringList{} << "pages";
    QTest::newRow("--user-folder under XDG_DATA_HOME")
        << QStringList{"--user-folder"} << (offscreen + QStringList{"XDG_DATA_HOME={tmp}/data"})
        << "data/vantrelix";
    QTest::newRow("-u under the home folder")
        << QStringList{"-u"} << offscreen << "home/.local/share/vantrelix";
    QTest::newRow("--on-top, a folder after it")
        << QStringList{"--on-top", "{tmp}/pages"} << offscreen << "pages";
}

void TestCommandLine::worksInTheFolderGiven() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    QFETCH(QString, pages);
    QProcess program;
    program.setProcessEnvironment(environment(settings));
    program.setWorkingDirectory(tmp_->filePath("cwd"));
    for (QString& argument : arguments) argument = path(argument);
    program.start(QStringLiteral(VANTRELIX), arguments);
    QVERIFY(program.waitForStarted());
    QStringList expected;
    for (int page = 1; page <= 5; ++page)
        expected << QStringLiteral("%1/pvx%2.txt").arg(pages).arg(page);
    const auto pageFiles = [this] { return tree().filter(QRegularExpression("pvx\\d\\.txt$")); };
    // Start-up has made all five when the last one holds its 18 empty lines.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(tmp_->filePath(expected.last())).size(), 36, 30000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished());
    QCOMPARE(pageFiles(), expected);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void TestCommandLine::folderNamedInBytes_data() {
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");  // the start of standard error

    QTest::newRow("a folder: the pages go in it") << true << 0 << QString();
    QTest::newRow("a file: refused as one")
        << false << 2 << u"vantrelix: {tmp}/bad\uFFFDname is a file, not a folder.\n"_s;
}

// A name that is not UTF-8 is named by the bytes of the argument; decoded, it would be
// another name, which does not exist.
void TestCommandLine::folderNamedInBytes() {
#ifdef Q_OS_LINUX
    QFETCH(bool, isFolder);
    QFETCH(int, status);
    QFETCH(QString, err);
    const QByteArray name = QFile::encodeName(tmp_->path()) + "/bad\xFFname";
    if (isFolder) {
        QCOMPARE(::mkdir(name.constData(), 0755), 0);
    } else {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeName = qScopeGuard([&] {
        for (int page = 1; page <= 5; ++page)
            ::unlink(name + "/pvx" + QByteArray::number(page) + ".txt");
        if (::rmdir(name.constData()) != 0) ::unlink(name.constData());
    });
    QProcess program;
    program.setProcessEnvironment(environment({"QT_QPA_PLATFORM=offscreen"}));
    program.setWorkingDirectory(tmp_->filePath("cwd"));
    // QProcess passes its arguments as UTF-8; the shell's printf makes the byte 0xFF.
    program.start(u"/bin/sh"_s, {u"-c"_s, uR"(exec "$0" "$1/bad$(printf '\377')name")"_s,
                                 QStringLiteral(VANTRELIX), tmp_->path()});
    QVERIFY(program.waitForStarted());
    const QByteArray lastPage = name + "/pvx5.txt";
    if (status == 0) {
        const auto size = [&] {
            struct stat st {};
            return ::stat(lastPage.constData(), &st) == 0 ? qint64(st.st_size) : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(size(), 36, 30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
    }
    QVERIFY(program.waitForFinished(30000));
    if (status != 0) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
    }
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    if (status == 0)
        QCOMPARE(stdErr, QString());
    else
        QVERIFY2(stdErr.startsWith(path(err)), qPrintable(stdErr));
    // Nothing under a decoded name: the test's folder holds only what init made and the name.
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(tmp_->path()).constData());
    QVERIFY(dir);
    while (const dirent* entry = ::readdir(dir)) names << QString::fromLatin1(entry->d_name);
    ::closedir(dir);
    names.sort();
    QCOMPARE(names, (QStringList{u"."_s, u".."_s, u"bad\u00FFname"_s, u"cwd"_s, u"home"_s,
                                 u"pages"_s, u"runtime"_s}));
#else
    QSKIP("names are bytes only on POSIX");
#endif
}

// The start-up benchmark's request to end at the first paint, so that its instruction count
// stops where the reference window's does: start-up has run and the program ends by itself, at
// once and with status 0 (without the request it keeps running, as above).
void TestCommandLine::endsAfterFirstPaintForTheStartupBenchmark() {
    QProcess program;
    program.setProcessEnvironment(
        environment({"QT_QPA_PLATFORM=offscreen", "BENCH_EXIT_AFTER_PAINT=1"}));
    program.setWorkingDirectory(tmp_->filePath("cwd"));
    program.start(QStringLiteral(VANTRELIX), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QFileInfo(tmp_->filePath("cwd/pvx5.txt")).size(), 36);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

namespace {
// Columns on a terminal, by ICU's East Asian width: Wide and Fullwidth take two.
int columnsOf(const QString& line) {
    int columns = 0;
    for (const char32_t c : line.toUcs4()) {
        const auto width =
            UEastAsianWidth(u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH));
        columns += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
    }
    return columns;
}
}  // namespace

void TestCommandLine::helpFitsTheTerminal_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dataHome");  // below {tmp}
    QTest::newRow("English") << "C.UTF-8"
                             << "home/.local/share";
    QTest::newRow("Japanese") << "ja_JP.UTF-8"
                              << "home/.local/share";
    // A folder of a long Japanese name, so that the -u line must break.
    QTest::newRow("English, a long folder name") << "C.UTF-8"
                                                 << "home/データ/長い名前のフォルダー";
    QTest::newRow("Japanese, a long folder name") << "ja_JP.UTF-8"
                                                  << "home/データ/長い名前のフォルダー";
}

// Every line within 80 columns, counted as a terminal draws them; the page folder's path is
// never broken.
void TestCommandLine::helpFitsTheTerminal() {
    QFETCH(QString, language);
    QFETCH(QString, dataHome);
    QProcess program;
    program.setProcessEnvironment(
        environment({"LC_ALL=" + language, "LANG=" + language, "XDG_DATA_HOME={tmp}/" + dataHome}));
    program.setWorkingDirectory(tmp_->filePath("cwd"));
    program.start(QStringLiteral(VANTRELIX), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    const QString folder = path("{tmp}/" + dataHome + "/vantrelix");
    bool pathShown = false;
    for (const QString& line : help.split(u'\n')) {
        pathShown = pathShown || line.contains(folder);
        QVERIFY2(columnsOf(line) < 80,
                 qPrintable(QStringLiteral("%1 columns: %2").arg(columnsOf(line)).arg(line)));
    }
    QVERIFY2(pathShown, qPrintable(help));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
