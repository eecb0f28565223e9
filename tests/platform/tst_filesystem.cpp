// The platform's file calls where the page store cannot show them: a pipe or device put in a
// page's place between the look and the open, and a replacement that is called off.
#include "FileSystem.h"
#include "TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

#include <chrono>
#include <future>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using Platform::FileKind;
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

private:
    std::unique_ptr<TemporaryWorkingFolder> dir_;
};

void TestFileSystem::init() {
    dir_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(dir_->isValid());
}

void TestFileSystem::cleanup() {
    dir_.reset();
}

void TestFileSystem::readNeverBlocks_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::newRow("named pipe, no writer") << FileKind::NamedPipe;
    QTest::newRow("device without a driver") << FileKind::CharacterDevice;
}

void TestFileSystem::readNeverBlocks() {
#ifdef Q_OS_LINUX
    QFETCH(FileKind, kind);
    // readRegularFile is called as if lookUp had seen a regular file a moment before.
    if (kind == FileKind::NamedPipe) {
        QCOMPARE(::mkfifo("page", 0644), 0);
    } else if (::mknod("page", S_IFCHR | 0644, makedev(61, 123)) != 0) {
        // Major 61 is for local, experimental use: no driver answers to it.
        QSKIP("mknod is refused here");
    }
    auto reading = std::async(std::launch::async,
                              [] { return Platform::readRegularFile(u"page"_qs, 1 << 20); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // An open for writing lets a reader blocked in open() go, so the test can end.
        const int writer = ::open("page", O_WRONLY | O_NONBLOCK);
        reading.wait();
        if (writer >= 0) ::close(writer);
        QFAIL("the open blocked");
    }
    const auto read = reading.get();
    QVERIFY(read.ok());
    QCOMPARE(read.value().info.kind, kind);
    QVERIFY(read.value().bytes.isEmpty());
#else
    QSKIP("needs POSIX special files");
#endif
}

void TestFileSystem::readStopsAtLimit() {
    QFile file(u"page"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(1000, 'x')), 1000);
    file.close();
    const auto whole = Platform::readRegularFile(u"page"_qs, 1000);
    QVERIFY(whole.ok());
    QCOMPARE(whole.value().bytes.size(), 1000);
    QVERIFY(!whole.value().overLimit);
    const auto over = Platform::readRegularFile(u"page"_qs, 999);
    QVERIFY(over.ok());
    QVERIFY(over.value().overLimit);
    QVERIFY(over.value().bytes.isEmpty());
}

void TestFileSystem::refusedReplaceLeavesNothing() {
    QFile file(u"page"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("old"), 3);
    file.close();
    Platform::FileInfo seen;
    const auto replaced =
        Platform::replaceFile(u"page"_qs, "new", [&](const Platform::FileInfo& now) {
            seen = now;
            return false;
        });
    QVERIFY(replaced.ok());
    QVERIFY(replaced.value().refused);
    QCOMPARE(int(seen.kind), int(FileKind::Regular));
    QCOMPARE(seen.size, 3);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    QCOMPARE(
        QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{u"page"_qs});
}

void TestFileSystem::replaceFollowsLinkChain() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
    QVERIFY(QDir().mkpath(u"a/b"_qs));
    // page -> a/link -> b/target (relative to a/), which does not exist yet.
    QVERIFY(QFile::link(u"b/target"_qs, u"a/link"_qs));
    QVERIFY(QFile::link(u"a/link"_qs, u"page"_qs));
    const auto info = Platform::lookUp(u"page"_qs);
    QVERIFY(info.ok());
    QCOMPARE(int(info.value().kind), int(FileKind::Missing));
    QCOMPARE(info.value().linkTarget, QDir::current().absoluteFilePath(u"a/b/target"_qs));

    const auto replaced = Platform::replaceFile(u"page"_qs, "new", {});
    QVERIFY(replaced.ok());
    QVERIFY(!replaced.value().refused);
    QFile target(u"a/b/target"_qs);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("new"));
    QVERIFY(QFileInfo(u"page"_qs).isSymLink());
    QVERIFY(QFileInfo(u"a/link"_qs).isSymLink());
    QCOMPARE(replaced.value().written.size, 3);
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
