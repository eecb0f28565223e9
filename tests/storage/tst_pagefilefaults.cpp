// What the page store does when a page name is no regular file, a file is too big, or the
// disk, the folder or the memory fails it. Every fault is real: nodes, links, mounts and limits
// are made in a temporary folder, never pointed at the system's own.
#include "PageFiles.h"
#include "PageFormat.h"
#include "PageStore.h"
#include "TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// Device numbers of the "local/experimental use" majors, which no driver takes: should the
// code under test ever open the node, the open fails and nothing is touched.
const dev_t kUnusedCharDevice = makedev(61, 123);
const dev_t kUnusedBlockDevice = makedev(62, 123);

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// A small tmpfs mounted in the temporary folder, unmounted again however the test ends.
class SmallDisk {
public:
    SmallDisk(const QString& path, const char* options) : path_(path) {
        if (!QDir().mkpath(path)) {
            reason_ = u"cannot make the mount point"_qs;
            return;
        }
        if (::mount("tmpfs", native(path), "tmpfs", 0, options) != 0) {
            reason_ = u"mounting a tmpfs is refused here (%1)"_qs.arg(
                QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(native(path_), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted.
    QString refusal() const { return reason_; }
    bool makeReadOnly() {
        return ::mount(nullptr, native(path_), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString path_;
    QString reason_;
    bool mounted_ = false;
};
#endif

// Makes a node of the kind at path; the reason when the system refuses, else empty.
QString makeNode(const QString& kind, const QString& path) {
    if (kind == u"folder") return QDir().mkdir(path) ? QString() : u"cannot make a folder"_qs;
#ifdef Q_OS_LINUX
    int result = -1;
    if (kind == u"pipe") {
        result = ::mkfifo(native(path), 0644);
    } else if (kind == u"socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, native(path).constData(), sizeof address.sun_path - 1);
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
    } else if (kind == u"char") {
        result = ::mknod(native(path), S_IFCHR | 0644, kUnusedCharDevice);
    } else if (kind == u"block") {
        result = ::mknod(native(path), S_IFBLK | 0644, kUnusedBlockDevice);
    }
    if (result == 0) return {};
    return u"cannot make a %1 here (%2)"_qs.arg(kind, QString::fromLocal8Bit(std::strerror(errno)));
#else
    return u"no %1 on this system"_qs.arg(kind);
#endif
}

// Enough of every entry to see any replacement: on Linux inode, type, device numbers and link
// text.
QMap<QString, QString> snapshot() {
    QMap<QString, QString> nodes;
    for (const QString& name : entries()) {
        const QFileInfo info(name);
        QString& node = nodes[name];
        node = u"%1 %2 %3"_qs.arg(info.isDir()).arg(info.size()).arg(info.symLinkTarget());
#ifdef Q_OS_LINUX
        struct stat st {};
        ::lstat(native(name), &st);
        node += u" %1 %2 %3"_qs.arg(st.st_ino).arg(st.st_mode, 0, 8).arg(st.st_rdev);
#endif
    }
    return nodes;
}

}  // namespace

class TestPageFileFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void notRegularFiles_data();
    void notRegularFiles();
    void danglingLinkNamesTarget();
    void sizeLimit_data();
    void sizeLimit();
    void sizeThatLies();
    void storeOverLimit();
    void storeKeepsOwnerAndMode_data();
    void storeKeepsOwnerAndMode();
    void storeKeepsAttributes();
    void readOnlyFileIsLeftAlone_data();
    void readOnlyFileIsLeftAlone();
    void newFileTakesUmask();
    void diskFull();
    void readOnlyDisk();
    void folderRefusesWriting();
    void folderGone();
    void fileInUse();
    void outOfMemory();

private:
    std::unique_ptr<TemporaryWorkingFolder> dir_;
};

void TestPageFileFaults::init() {
    dir_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(dir_->isValid());
}

void TestPageFileFaults::cleanup() {
    dir_.reset();
}

void TestPageFileFaults::notRegularFiles_data() {
    QTest::addColumn<QString>("node");  // what stands at the page name or the link's end
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("reason");  // %DIR% stands for the row's own temporary folder

    const QString linked = u"pvx3.txt is a symbolic link to %1/node, which is %2, not a file"_qs;
    const struct {
        const char* row;
        const char* node;
        const char* kind;
    } kinds[] = {
        {"named pipe", "pipe", "a named pipe"},
        {"socket", "socket", "a socket"},
        {"character device", "char", "a character device"},
        {"block device", "block", "a block device"},
        {"folder", "folder", "a folder"},
    };
    for (const auto& k : kinds) {
        QTest::newRow(k.row) << QString::fromLatin1(k.node) << false
                             << u"pvx3.txt is %1, not a file"_qs.arg(QLatin1String(k.kind));
        QTest::newRow(qPrintable(u"link to a "_qs + QLatin1String(k.row)))
            << QString::fromLatin1(k.node) << true
            << linked.arg(u"%DIR%"_qs, QLatin1String(k.kind));
    }
    const QString loop =
        u"pvx3.txt is a symbolic link that leads in a loop (or through too many links); remove "
        "it or point it at a file"_qs;
    QTest::newRow("link loop") << u"loop"_qs << true << loop;
    QTest::newRow("link to itself") << u"self"_qs << true << loop;
}

void TestPageFileFaults::notRegularFiles() {
    QFETCH(QString, node);
    QFETCH(bool, throughLink);
    QFETCH(QString, reason);
    reason.replace(u"%DIR%"_qs, QDir::currentPath());
#ifdef Q_OS_WIN
    if (throughLink) QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif

    if (node == u"loop") {
        QVERIFY(QFile::link(u"pvx3.txt"_qs, u"node"_qs));
        QVERIFY(QFile::link(u"node"_qs, u"pvx3.txt"_qs));
    } else if (node == u"self") {
        QVERIFY(QFile::link(u"pvx3.txt"_qs, u"pvx3.txt"_qs));
    } else {
        const QString refused = makeNode(node, throughLink ? u"node"_qs : u"pvx3.txt"_qs);
        if (!refused.isEmpty()) QSKIP(qPrintable(refused));
        if (throughLink) QVERIFY(QFile::link(u"node"_qs, u"pvx3.txt"_qs));
    }
    const auto before = snapshot();

    PageStore store;
    QCOMPARE(messages(store.ensurePageFiles()),
             QStringList{about(3, "cannot be created: ") + reason});
    const auto loaded = store.loadPage(3);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(), about(3, "cannot be read: ") + reason);
    QCOMPARE(messageOf(store.savePage(3, sampleRecord())), about(3, "cannot be stored: ") + reason);
    PageStamp missing;
    QCOMPARE(messageOf(store.savePage(3, sampleRecord(), &missing)),
             about(3, "cannot be stored: ") + reason);

    // Nothing replaced, nothing left behind; only the other four pages were created.
    auto after = snapshot();
    for (const int page : {1, 2, 4, 5}) QVERIFY(after.remove(PageStore::pageFileName(page)));
    QCOMPARE(after, before);
}

void TestPageFileFaults::danglingLinkNamesTarget() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
    QVERIFY(QDir().mkdir(u"shared"_qs));
    QVERIFY(QFile::link(u"shared/page.txt"_qs, u"pvx2.txt"_qs));
    const auto loaded = PageStore().loadPage(2);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(),
             about(2, "cannot be read: ") +
                 u"pvx2.txt is a symbolic link to %1/shared/page.txt, which does not exist"_qs.arg(
                     QDir::currentPath()));

    // As before: start-up creates the target, and the link stays.
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    QVERIFY(QFileInfo(u"pvx2.txt"_qs).isSymLink());
    QCOMPARE(readBytes(u"shared/page.txt"_qs), crlf(18));
    QCOMPARE(entries(u"shared"_qs), QStringList{u"page.txt"_qs});

    // A target in a folder that does not exist cannot be created; the message says where.
    QVERIFY(QFile::remove(u"pvx4.txt"_qs));
    QVERIFY(QFile::link(u"nowhere/page.txt"_qs, u"pvx4.txt"_qs));
    const QString target = QDir::current().absoluteFilePath(u"nowhere/page.txt"_qs);
    const QString reason =
        u"pvx4.txt is a symbolic link to %1, in a folder that does not exist"_qs.arg(target);
    QCOMPARE(messageOf(PageStore().savePage(4, sampleRecord())),
             about(4, "cannot be stored: ") + reason);
    QCOMPARE(messages(PageStore().ensurePageFiles()),
             QStringList{about(4, "cannot be created: ") + reason});
}

void TestPageFileFaults::sizeLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");

    const QString limit = QString::number(PageStore::kMaxPageBytes / 1'000'000);
    // A sparse file of NUL bytes, one long line: read, it fails for its lines.
    QTest::newRow("at the limit: read")
        << PageStore::kMaxPageBytes << u"the file has 1 line; a page needs at least 15"_qs;
    QTest::newRow("one byte over: refused")
        << PageStore::kMaxPageBytes + 1
        << u"the file is %1.1 MB; a page holds at most %1 MB"_qs.arg(limit);
    QTest::newRow("200 MB: refused")
        << qint64(200'000'000) << u"the file is 200 MB; a page holds at most %1 MB"_qs.arg(limit);
}

void TestPageFileFaults::sizeLimit() {
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    {
        QFile file(u"pvx4.txt"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    const auto loaded = PageStore().loadPage(4);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(), about(4, "cannot be read: ") + reason);
    QCOMPARE(QFileInfo(u"pvx4.txt"_qs).size(), size);
}

void TestPageFileFaults::sizeThatLies() {
#ifdef Q_OS_LINUX
    // Files under /proc give their size as 0; this one is only ever read.
    QVERIFY(QFileInfo(u"/proc/self/status"_qs).size() == 0);
    QVERIFY(QFile::link(u"/proc/self/status"_qs, u"pvx1.txt"_qs));
    const auto whole = PageStore().loadPage(1);
    QVERIFY(whole.ok());
    QVERIFY2(whole.value().entry(1).startsWith(u"Name:"), qPrintable(whole.value().entry(1)));

    const auto stopped = PageStore(100'000 / 1000).loadPage(1);
    QVERIFY(!stopped.ok());
    QCOMPARE(stopped.error().message(),
             about(1, "cannot be read: ") +
                 u"the file holds more than 0.1 MB; a page holds at most 0.1 MB"_qs);
#else
    QSKIP("needs /proc");
#endif
}

void TestPageFileFaults::storeOverLimit() {
    writeBytes(u"pvx1.txt"_qs, crlf(18));
    PageRecord record;
    record.entry(kMemoEntry) = QString(1'500'000, u'm');
    QCOMPARE(messageOf(PageStore(1'000'000).savePage(1, record)),
             about(1, "cannot be stored: ") +
                 u"the page would take 1.6 MB; a page holds at most 1 MB"_qs);
    QCOMPARE(readBytes(u"pvx1.txt"_qs), crlf(18));
}

void TestPageFileFaults::storeKeepsOwnerAndMode_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("link");

    QTest::newRow("604") << 0604u << false;
    QTest::newRow("640") << 0640u << false;
    QTest::newRow("set-user-ID 4755") << 04755u << false;
    QTest::newRow("set-group-ID 2750") << 02750u << false;
    QTest::newRow("sticky 1644") << 01644u << false;
    QTest::newRow("600 through a link") << 0600u << true;
}

void TestPageFileFaults::storeKeepsOwnerAndMode() {
#ifdef Q_OS_LINUX
    QFETCH(uint, mode);
    QFETCH(bool, link);
    const QString file = link ? u"target.txt"_qs : u"pvx1.txt"_qs;
    writeBytes(file, crlf(18));
    if (link) QVERIFY(QFile::link(file, u"pvx1.txt"_qs));
    const bool root = ::geteuid() == 0;
    // As root the page first goes to nobody:nogroup, whom a careless store would lock out.
    if (root) QCOMPARE(::chown(native(file), 65534, 65534), 0);
    QCOMPARE(::chmod(native(file), mode), 0);
    struct stat before {};
    QCOMPARE(::stat(native(file), &before), 0);

    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());

    struct stat after {};
    QCOMPARE(::stat(native(file), &after), 0);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QVERIFY(after.st_ino != before.st_ino);  // replaced, not written in place
    if (link) QVERIFY(QFileInfo(u"pvx1.txt"_qs).isSymLink());
    if (root) QCOMPARE(after.st_uid, uid_t(65534));
    if (root || mode & 0400) QCOMPARE(PageStore().loadPage(1).value(), sampleRecord());
#else
    QSKIP("needs POSIX owners and modes");
#endif
}

// Windows has no owner and mode to keep, but the attributes a user sets.
void TestPageFileFaults::storeKeepsAttributes() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_qs, crlf(18));
    constexpr DWORD kSet = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    QVERIFY(SetFileAttributesW(L"pvx1.txt", kSet));
    if ((GetFileAttributesW(L"pvx1.txt") & kSet) != kSet)
        QSKIP("this file system keeps no such attributes");

    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QCOMPARE(GetFileAttributesW(L"pvx1.txt") & kSet, kSet);
    QCOMPARE(readBytes(u"pvx1.txt"_qs), PageFormat::writePage(sampleRecord()).value());
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_qs});
#else
    QSKIP("file attributes are Windows'");
#endif
}

void TestPageFileFaults::readOnlyFileIsLeftAlone_data() {
    QTest::addColumn<uint>("mode");  // Windows: the read-only attribute instead
    QTest::addColumn<bool>("link");
    // Root may write any file whose mode grants anyone writing; to root such a file is no
    // read-only page.
    QTest::addColumn<bool>("rootWrites");
#ifdef Q_OS_WIN
    QTest::newRow("read-only attribute") << 0u << false << false;
#else
    QTest::newRow("444") << 0444u << false << false;
    QTest::newRow("000") << 0000u << false << false;
    QTest::newRow("555") << 0555u << false << false;
    QTest::newRow("464, only the group may write") << 0464u << false << true;
    QTest::newRow("444 through a link") << 0444u << true << false;
#endif
}

void TestPageFileFaults::readOnlyFileIsLeftAlone() {
    QFETCH(uint, mode);
    QFETCH(bool, link);
    QFETCH(bool, rootWrites);
    const QString file = link ? u"target.txt"_qs : u"pvx1.txt"_qs;
    const QByteArray page = PageFormat::writePage(sampleRecord()).value();
    writeBytes(file, page);
    writeBytes(u"pvx2.txt"_qs, {});
    if (link) QVERIFY(QFile::link(file, u"pvx1.txt"_qs));
#ifdef Q_OS_WIN
    Q_UNUSED(mode);
    Q_UNUSED(rootWrites);
    const bool refused = true;
    const bool readable = true;
    for (const wchar_t* name : {L"pvx1.txt", L"pvx2.txt"})
        QVERIFY(SetFileAttributesW(name, FILE_ATTRIBUTE_READONLY));
    const auto how = [](const QString&) { return u"clear Read-only in the file's Properties"_qs; };
#else
    const bool root = ::geteuid() == 0;
    const bool refused = !(rootWrites && root);
    const bool readable = root || mode & 0400;
    for (const QString& name : {file, u"pvx2.txt"_qs}) QCOMPARE(::chmod(native(name), mode), 0);
    const auto how = [](const QString& name) {
        return u"give yourself write permission on it, for example with chmod u+w %1 in that "
               "folder"_qs.arg(name);
    };
#endif
    const auto before = snapshot();
    PageRecord changed = sampleRecord();
    changed.entry(2) = u"changed"_qs;
    const QString stored = messageOf(PageStore().savePage(1, changed));
    // Start-up gives an empty page file the blank template, but not a read-only one.
    const QStringList created = messages(PageStore().ensurePageFiles());
    auto after = snapshot();
    for (const int page : {3, 4, 5}) after.remove(PageStore::pageFileName(page));
    const auto loaded = PageStore().loadPage(1);
#ifdef Q_OS_WIN
    for (const wchar_t* name : {L"pvx1.txt", L"pvx2.txt"}) {
        QVERIFY(GetFileAttributesW(name) & FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);
    }
#else
    for (const QString& name : {file, u"pvx2.txt"_qs}) ::chmod(native(name), 0644);
#endif
    if (!refused) {
        QCOMPARE(loaded.value(), changed);
        QCOMPARE(stored, QString());
        QCOMPARE(created, QStringList());
        return;
    }
    const auto reason = [&](int n) {
        const QString name = PageStore::pageFileName(n);
        return name + u" is read-only; to allow changes, "_qs + how(name);
    };
    QCOMPARE(stored, about(1, "cannot be stored: ") + reason(1));
    QCOMPARE(created, QStringList{about(2, "cannot be created: ") + reason(2)});
    // Nothing was replaced, not even by a file of the same bytes, and nothing was left beside.
    QCOMPARE(after, before);
    QCOMPARE(readBytes(file), page);
    QCOMPARE(readBytes(u"pvx2.txt"_qs), QByteArray());
    // The page is still shown.
    if (readable) QCOMPARE(loaded.value(), sampleRecord());
}

void TestPageFileFaults::newFileTakesUmask() {
#ifdef Q_OS_LINUX
    const mode_t saved = ::umask(027);
    const Result<void> stored = PageStore().savePage(1, sampleRecord());
    ::umask(saved);
    QCOMPARE(messageOf(stored), QString());
    QCOMPARE(QFileInfo(u"pvx1.txt"_qs).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadUser | QFile::WriteUser |
                                                          QFile::ReadGroup);
#else
    QSKIP("needs a umask");
#endif
}

void TestPageFileFaults::diskFull() {
#ifdef Q_OS_LINUX
    SmallDisk disk(u"disk"_qs, "size=64k");
    if (!disk.refusal().isEmpty()) QSKIP(qPrintable(disk.refusal()));
    QVERIFY(QDir::setCurrent(u"disk"_qs));
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    PageRecord big;
    big.entry(kMemoEntry) = QString(200'000, u'm');  // the disk fills part-way through it
    QCOMPARE(messageOf(PageStore().savePage(1, big)),
             about(1, "cannot be stored: ") +
                 u"there is no space left on the disk; make room and try again"_qs);
    QCOMPARE(readBytes(u"pvx1.txt"_qs), crlf(18));
    QCOMPARE(entries().size(), 5);
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs a tmpfs mount");
#endif
}

void TestPageFileFaults::readOnlyDisk() {
#ifdef Q_OS_LINUX
    SmallDisk disk(u"disk"_qs, "size=1m");
    if (!disk.refusal().isEmpty()) QSKIP(qPrintable(disk.refusal()));
    writeBytes(u"disk/pvx1.txt"_qs, crlf(18));
    if (!disk.makeReadOnly()) QSKIP("remounting read-only is refused here");
    QVERIFY(QDir::setCurrent(u"disk"_qs));
    const QString reason = u"the disk or file system is read-only"_qs;
    const auto failures = PageStore().ensurePageFiles();
    QCOMPARE(failures.size(), 4);
    QCOMPARE(failures.first().message(), about(2, "cannot be created: ") + reason);
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())),
             about(1, "cannot be stored: ") + reason);
    QCOMPARE(PageStore().loadPage(1).value(), PageRecord{});
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs a tmpfs mount");
#endif
}

void TestPageFileFaults::folderRefusesWriting() {
#ifdef Q_OS_LINUX
    writeBytes(u"pvx1.txt"_qs, crlf(18));
    // Root may write in any folder but an immutable one; others are kept out by the mode.
    const bool immutable = ::geteuid() == 0 && setImmutable(u"."_qs, true);
    if (!immutable) QCOMPARE(::chmod(".", 0555), 0);
    const Result<void> stored = PageStore().savePage(1, sampleRecord());
    if (immutable)
        setImmutable(u"."_qs, false);
    else
        ::chmod(".", 0700);
    if (!immutable && ::geteuid() == 0) QSKIP("root, and no immutable folders here");
    QCOMPARE(messageOf(stored),
             about(1, "cannot be stored: ") +
                 u"permission denied; the file or its folder does not allow it"_qs);
    QCOMPARE(readBytes(u"pvx1.txt"_qs), crlf(18));
#else
    QSKIP("needs POSIX folder modes");
#endif
}

void TestPageFileFaults::folderGone() {
#ifdef Q_OS_LINUX
    QVERIFY(QDir().mkdir(u"work"_qs));
    QVERIFY(QDir::setCurrent(u"work"_qs));
    const QString folder = QDir::currentPath();
    PageStore store;
    QCOMPARE(messages(store.ensurePageFiles()), QStringList());
    QVERIFY(QDir(folder).removeRecursively());

    const QString reason =
        u"the folder no longer exists (it was deleted or moved while the program ran); start "
        "the program again in a folder that exists"_qs;
    const auto loaded = store.loadPage(1);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(), about(1, "cannot be read: ", folder) + reason);
    QCOMPARE(messageOf(store.savePage(1, sampleRecord())),
             about(1, "cannot be stored: ", folder) + reason);
    const auto failures = store.ensurePageFiles();
    QCOMPARE(failures.size(), 5);
    QCOMPARE(failures.first().message(), about(1, "cannot be created: ", folder) + reason);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("a working folder cannot be deleted on this system");
#endif
}

void TestPageFileFaults::outOfMemory() {
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_ADDRESS__)
    // A page of 600 MB with no page limit, and an address space too small for it.
    {
        QFile file(u"pvx1.txt"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(600'000'000));
    }
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 400ul << 20;
    QCOMPARE(::setrlimit(RLIMIT_AS, &small), 0);
    const auto loaded = PageStore(qint64(1) << 40).loadPage(1);
    ::setrlimit(RLIMIT_AS, &saved);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(),
             about(1, "cannot be read: ") +
                 u"there is not enough memory for it; close other programs and try again"_qs);
#else
    QSKIP("AddressSanitizer needs more address space than the limit would leave");
#endif
}

void TestPageFileFaults::fileInUse() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_qs, crlf(18));
    // Held as a program that locks its file holds it: no one else may read, write or rename it.
    const HANDLE held = CreateFileW(L"pvx1.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const auto loaded = PageStore().loadPage(1);
    const Result<void> stored = PageStore().savePage(1, sampleRecord());
    CloseHandle(held);
    const QString reason =
        u"the file is in use or locked by another program; close it there and try again"_qs;
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(), about(1, "cannot be read: ") + reason);
    QCOMPARE(messageOf(stored), about(1, "cannot be stored: ") + reason);
    QCOMPARE(readBytes(u"pvx1.txt"_qs), crlf(18));
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_qs});
#else
    QSKIP("files are locked this way only on Windows");
#endif
}

QTEST_GUILESS_MAIN(TestPageFileFaults)
#include "tst_pagefilefaults.moc"
