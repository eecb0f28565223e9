// The platform's file calls where the page store cannot show them: a pipe or device put in a
// page's place between the look and the open, and a replacement that is called off.
#include "FileSystem.h"
#include "TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

using Platform::FileKind;
// QTest keeps the values of a data table by metatype, so this is what lets addColumn and QFETCH
// carry a FileKind.
Q_DECLARE_METATYPE(FileKind)

class TestFileSystem : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readNeverBlocks_data();
    void readNeverBlocks();
    void readStopsAtLimit();
    void refusedReplaceLeavesNothing();
    void replaceFollowsLinkChain();
    void replaceInPlaceLeavesLinks();
    void leftoversRemoved_data();
    void leftoversRemoved();
    void leftoverBeingWrittenStays();
    void othersFilesStay();

private:
    // The tests name their files by relative paths and compare whole listings, so this folder has
    // to be the working folder, and empty, when a test begins.
    std::unique_ptr<TemporaryWorkingFolder> dir_;
};

// QTest calls this before each test function and again before each data row, so a "page" made by
// one row is never met by the next.
void TestFileSystem::init() {
    dir_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(dir_->isValid());
}

// Without this, the assignment in init would construct the new folder while the old one still
// existed, and only then destroy the old.
void TestFileSystem::cleanup() {
    dir_.reset();
}

// The kind serves twice: it selects which special file the test creates, and it is what the read
// must then report.
void TestFileSystem::readNeverBlocks_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("named pipe, no writer") << FileKind::NamedPipe;
    QTest::newRow("device without a driver") << FileKind::CharacterDevice;
}

// The read runs on a second thread with ten seconds to finish, so that a blocking open becomes a
// failed test and not a hung one.
void TestFileSystem::readNeverBlocks() {
#ifdef Q_OS_LINUX
    QFETCH(FileKind, kind);
    // readRegularFile is called as if lookUp had seen a regular file a moment before.
    if (kind == FileKind::NamedPipe) {
        // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
        // does here.
        QCOMPARE(::mkfifo("page", 0644), 0);
    } else if (::mknod("page", S_IFCHR | 0644, makedev(61, 123)) != 0) {
        // Major 61 is for local, experimental use: no driver answers to it.
        QSKIP("mknod is refused here");
    }
    auto reading = std::async(std::launch::async,
                              [] { return Platform::readRegularFile(u"page"_s, 1 << 20); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // An open for writing lets a reader blocked in open() go, so the test can end.
        const int writer = ::open("page", O_WRONLY | O_NONBLOCK);
        // The future of std::async waits for its thread when destroyed, so QFAIL's return would
        // hang just the same if the reader were not let go first.
        reading.wait();
        // O_NONBLOCK keeps the open above from hanging in its turn: when no reader is at the pipe
        // it fails with -1, and there is nothing to close.
        if (writer >= 0) ::close(writer);
        QFAIL("the open blocked");
    }
    const auto read = reading.get();
    // A special file is not an error: the call succeeds, reports the kind it found and gives no
    // bytes, so the caller has to look at the kind.
    QVERIFY(read.ok());
    QCOMPARE(read.value().info.kind, kind);
    QVERIFY(read.value().bytes.isEmpty());
#else
    QSKIP("needs POSIX special files");
#endif
}

// The limit is inclusive. A file of 1000 bytes is read whole at a limit of 1000; at 999 the call
// still succeeds, but sets overLimit and hands back nothing, not the first 999 bytes.
void TestFileSystem::readStopsAtLimit() {
    QFile file(u"page"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(1000, 'x')), 1000);
    file.close();
    const auto whole = Platform::readRegularFile(u"page"_s, 1000);
    QVERIFY(whole.ok());
    QCOMPARE(whole.value().bytes.size(), 1000);
    QVERIFY(!whole.value().overLimit);
    const auto over = Platform::readRegularFile(u"page"_s, 999);
    QVERIFY(over.ok());
    QVERIFY(over.value().overLimit);
    QVERIFY(over.value().bytes.isEmpty());
}

void TestFileSystem::refusedReplaceLeavesNothing() {
    QFile file(u"page"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("old"), 3);
    file.close();
    Platform::FileInfo seen;
    const auto replaced =
        Platform::replaceFile(u"page"_s, "new", [&](const Platform::FileInfo& now) {
            // Copied out because the checks come after the call. The callback is given the state
            // of the file about to be replaced, here a regular file of 3 bytes.
            seen = now;
            // False calls the replacement off. That counts as a success with refused set, not as
            // an error.
            return false;
        });
    QVERIFY(replaced.ok());
    QVERIFY(replaced.value().refused);
    QCOMPARE(int(seen.kind), int(FileKind::Regular));
    QCOMPARE(seen.size, 3);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    // The replacement's new file has a name that starts with a dot, so without QDir::Hidden one
    // left behind would go unnoticed.
    QCOMPARE(
        QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{u"page"_s});
}

void TestFileSystem::replaceFollowsLinkChain() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
    QVERIFY(QDir().mkpath(u"a/b"_s));
    // page -> a/link -> b/target (relative to a/), which does not exist yet.
    QVERIFY(QFile::link(u"b/target"_s, u"a/link"_s));
    // A link's relative target counts from the folder that holds the link: page leads to a/link,
    // and b/target read from there is a/b/target. Taken from the working folder it would be
    // b/target, in a folder that does not exist.
    QVERIFY(QFile::link(u"a/link"_s, u"page"_s));
    const auto info = Platform::lookUp(u"page"_s);
    QVERIFY(info.ok());
    // A chain that ends at nothing is still looked up with success: the kind is Missing, and
    // linkTarget gives the absolute path of the end, where a file would be made.
    QCOMPARE(int(info.value().kind), int(FileKind::Missing));
    QCOMPARE(info.value().linkTarget, QDir::current().absoluteFilePath(u"a/b/target"_s));

    // With an empty callback nobody is asked and the replacement goes ahead.
    const auto replaced = Platform::replaceFile(u"page"_s, "new", {});
    QVERIFY(replaced.ok());
    QVERIFY(!replaced.value().refused);
    QFile target(u"a/b/target"_s);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("new"));
    // Both links must survive: a rename onto "page" itself would have put a plain file in the
    // link's place and left a/b/target unmade.
    QVERIFY(QFileInfo(u"page"_s).isSymLink());
    QVERIFY(QFileInfo(u"a/link"_s).isSymLink());
    QCOMPARE(replaced.value().written.size, 3);
}

void TestFileSystem::replaceInPlaceLeavesLinks() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
    QVERIFY(QDir().mkdir(u"outside"_s));
    QFile target(u"outside/target"_s);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    QVERIFY(QFile::link(u"outside/target"_s, u"page"_s));
    QVERIFY(QFile::link(u"outside/nothing"_s, u"dangling"_s));
    // One link leads to an empty file and the other to nothing, so neither an existing target nor
    // a missing one may be written through the link.
    for (const QString& link : {u"page"_s, u"dangling"_s}) {
        bool asked = false;
        const auto replaced = Platform::replaceFile(
            link, "new",
            [&](const Platform::FileInfo&) {
                asked = true;
                return true;
            },
            Platform::FollowLinks::No);
        QVERIFY(replaced.ok());
        QVERIFY(replaced.value().refused);
        // The refusal comes before the callback is consulted, so its answer of true cannot
        // override FollowLinks::No.
        QVERIFY(!asked);
        QVERIFY(QFileInfo(link).isSymLink());
    }
    // Still empty: "new" written through the link would have made it 3 bytes.
    QCOMPARE(QFileInfo(u"outside/target"_s).size(), 0);
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(u"outside"_s).entryList(all), QStringList{u"target"_s});
    // QDir::System is needed here, since Qt leaves a link to nothing out of a listing without it.
    QCOMPARE(QDir().entryList(all, QDir::Name),
             (QStringList{u"dangling"_s, u"outside"_s, u"page"_s}));

    // A file at the path itself is replaced as ever.
    QVERIFY(QFile::remove(u"page"_s));
    // The remove above took away the link and not its target, so nothing is at the path now and
    // the call creates the file.
    const auto made = Platform::replaceFile(u"page"_s, "new", {}, Platform::FollowLinks::No);
    QVERIFY(made.ok());
    QVERIFY(!made.value().refused);
    QCOMPARE(QFileInfo(u"page"_s).size(), 3);
}

namespace {

// Sets the time of the last change an hour back (through a link, of what it leads to).
bool age(const QString& path) {
    std::error_code error;
    const std::filesystem::path native = QFile::encodeName(path).toStdString();
    std::filesystem::last_write_time(
        native, std::filesystem::last_write_time(native, error) - std::chrono::hours(1), error);
    // False means the time was not set. Callers must check it, or a file that is still new would
    // pass for an old one.
    return !error;
}

// Sorted by name, so that two listings of an unchanged folder compare equal.
QStringList hiddenEntries() {
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name);
}

}  // namespace

void TestFileSystem::leftoversRemoved_data() {
    QTest::addColumn<QString>("name");  // beside "page"
    QTest::addColumn<QString>("kind");  // file, folder, or link to an old file
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("removed");

    // The store's form of name: a dot, the page's name, ".vantrelix-" and twelve lowercase
    // hexadecimal digits. The rows of all zeros and all f try both ends of the digits.
    const QString ours = u".page.vantrelix-0123456789ab"_s;
    QTest::newRow("old") << ours << u"file"_s << true << true;
    QTest::newRow("old, all zeros")
        << u".page.vantrelix-000000000000"_s << u"file"_s << true << true;
    QTest::newRow("old, all f") << u".page.vantrelix-ffffffffffff"_s << u"file"_s << true << true;
    QTest::newRow("changed just now") << ours << u"file"_s << false << false;
    // Here and in the next row the name is right and the time is old, so the kind of entry alone
    // must save it.
    QTest::newRow("a folder") << ours << u"folder"_s << true << false;
    QTest::newRow("a link") << ours << u"link"_s << true << false;
}

void TestFileSystem::leftoversRemoved() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, old);
    QFETCH(bool, removed);
    const auto makeFile = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("partial") == 7;
    };
    QVERIFY(makeFile(u"page"_s));
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == u"link") {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
        QVERIFY(makeFile(u"elsewhere"_s));
        QVERIFY(QFile::link(u"elsewhere"_s, name));
    } else {
        QVERIFY(makeFile(name));
    }
    // For the link row the hour is taken off "elsewhere", as setting the time follows the link.
    if (old && !age(name)) {
        // mingw's std::filesystem sets the times of files only.
        if (kind == u"folder") QSKIP("the time of a folder cannot be set here");
        QFAIL("cannot set the time");
    }
    // Taken after the set-up, so one check serves every row. For "old" it holds the leftover and
    // "page", and only "page" is expected to remain; for "a link" all three entries must stay.
    const QStringList before = hiddenEntries();

    Platform::removeLeftovers(Platform::workingFolder(), {u"page"_s});
    QStringList expected = before;
    if (removed) expected.removeOne(name);
    QCOMPARE(hiddenEntries(), expected);
    QCOMPARE(QFileInfo(u"page"_s).size(), 7);
    // Removal must not reach through the link either: the 7 bytes of "partial" are still there.
    if (kind == u"link") QCOMPARE(QFileInfo(u"elsewhere"_s).size(), 7);
}

// A second window's store, between writing its new file and the rename, while this one starts.
void TestFileSystem::leftoverBeingWrittenStays() {
    QFile page(u"page"_s);
    QVERIFY(page.open(QIODevice::WriteOnly));
    QCOMPARE(page.write("old"), 3);
    page.close();
    // Both promises are declared before the future, and so destroyed after it: the future's
    // destructor waits for the thread, which uses them by reference.
    std::promise<void> written;
    std::promise<void> go;
    auto store = std::async(std::launch::async, [&] {
        return Platform::replaceFile(u"page"_s, "new", [&](const Platform::FileInfo&) {
            // A promise can be set only once, so this relies on the callback running once in a
            // replacement. It runs when the new file is on disk but not yet renamed, and holds the
            // store there.
            written.set_value();
            go.get_future().wait();
            return true;
        });
    });
    if (written.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Lets the store pass its wait if it gets there late; otherwise the return in QFAIL would
        // wait for it for ever.
        go.set_value();
        QFAIL("the store never came to its rename");
    }
    // No check stands between here and go.set_value(): a failing one would return while the store
    // still waits, and the test would hang. The listings are kept and compared afterwards.
    const QStringList during = hiddenEntries();
    Platform::removeLeftovers(Platform::workingFolder(), {u"page"_s});
    const QStringList after = hiddenEntries();
    go.set_value();
    const auto stored = store.get();

    QCOMPARE(during.size(), 2);  // the page and the new file
    QCOMPARE(after, during);
    QVERIFY(stored.ok());
    QVERIFY(!stored.value().refused);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), QByteArray("new"));
    // The rename used up the new file's name, so the finished store leaves the page alone in the
    // folder.
    QCOMPARE(hiddenEntries(), QStringList{u"page"_s});
}

// Editors, backup tools and people name their own files after the page too: only the store's
// own leftover goes, whatever else is as old beside it.
void TestFileSystem::othersFilesStay() {
    const auto makeFile = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
    };
    QVERIFY(makeFile(u"page"_s));
    // A real leftover: the new file of a replacement, kept under its name at the rename.
    QString leftover;
    // The name comes from the store itself and not from a literal, so the test follows the form
    // replaceFile really uses. A refused replacement removes its new file, hence the copy under
    // another name.
    const auto stashed =
        Platform::replaceFile(u"page"_s, "partial", [&](const Platform::FileInfo&) {
            const QStringList news = hiddenEntries().filter(QRegularExpression(u"^\\.page\\."_s));
            // The name stays empty unless exactly one new file was seen and copied, and the check
            // below then reports it.
            if (news.size() == 1 && QFile::copy(news.first(), u"stash"_s)) leftover = news.first();
            return false;
        });
    QVERIFY(stashed.ok());
    QVERIFY(stashed.value().refused);
    QVERIFY2(!leftover.isEmpty(), "the replacement's new file had no name at its rename");
    // QFile::rename does not overwrite, so this also shows that the refused replacement had
    // cleared its own file away.
    QVERIFY(QFile::rename(u"stash"_s, leftover));
    QVERIFY(age(leftover));

    // vim's swap files, backups, numbered copies, this program's names of old (base 36, which
    // cannot be told from them), and near misses of the name it gives now.
    const QStringList others = {u".page.swp"_s,
                                u".page.swo"_s,
                                u".page.bak"_s,
                                u".page.old"_s,
                                u".page.orig"_s,
                                u".page.save"_s,
                                u".page.tmp"_s,
                                u".page.1"_s,
                                u".page~"_s,
                                u".page.1a2b3c"_s,
                                u".page.0"_s,
                                u".page.1z141z3"_s,
                                u".page.vantrelix"_s,
                                u".page.vantrelix-"_s,
                                u".page.vantrelix-0123456789AB"_s,
                                u".page.vantrelix-0123456789a"_s,
                                u".page.vantrelix-0123456789abc"_s,
                                u".page.vantrelix-0123456789ag"_s,
                                u".page.vantrelix-0123456789ab.swp"_s,
                                u".page.Vantrelix-0123456789ab"_s,
                                u".other.vantrelix-0123456789ab"_s,
                                u"page.vantrelix-0123456789ab"_s};
    for (const QString& name : others) {
        QVERIFY2(makeFile(name), qPrintable(name));
        // Made as old as the real leftover, so that the name is all that can save them. The near
        // misses differ in one point each, such as capital digits, 11 or 13 digits, a "g", a
        // further suffix or no leading dot.
        QVERIFY2(age(name), qPrintable(name));
    }

    Platform::removeLeftovers(Platform::workingFolder(), {u"page"_s});
    // Shows that the call did remove something in this very folder; otherwise the survival of the
    // others would prove little.
    QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
    for (const QString& name : others) {
        QFile file(name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name + u" is gone"_s));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }
    // 4 bytes are "kept": neither the refused replacement, which would have left the 7 of
    // "partial", nor the removal touched the page.
    QCOMPARE(QFileInfo(u"page"_s).size(), 4);
}

// The guiless main makes a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
