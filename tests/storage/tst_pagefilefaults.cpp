// What the page store does when a page name is no regular file, a file is too big, or the
// disk, the folder or the memory fails it. Every fault is real: nodes, links, mounts and limits
// are made in a temporary folder, never pointed at the system's own.
#include "FileSystem.h"
#include "PageFiles.h"
#include "PageFormat.h"
#include "PageStore.h"
#include "TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <thread>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif
#include "NativeFile.h"
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_LINUX
// Device numbers of the "local/experimental use" majors, which no driver takes: should the
// code under test ever open the node, the open fails and nothing is touched.
const dev_t kUnusedCharDevice = makedev(61, 123);
const dev_t kUnusedBlockDevice = makedev(62, 123);

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Files and folders named by bytes, which need not be UTF-8: QFile and QDir would read them as
// other names.
void makeFolders(const QByteArray& path) {
    for (qsizetype slash = 0; slash >= 0; slash = path.indexOf('/', slash + 1))
        if (slash > 0) ::mkdir(path.left(slash).constData(), 0755);
    QCOMPARE(::mkdir(path.constData(), 0755), 0);
}

void writeAt(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
    QCOMPARE(written, ssize_t(bytes.size()));
}

QByteArray readAt(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<cannot open>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// Every entry under the folder by the bytes of its path: a file's bytes, a link's text, or
// "folder".
QMap<QByteArray, QByteArray> tree(const QByteArray& folder = ".") {
    QMap<QByteArray, QByteArray> found;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..") continue;
        const QByteArray path = folder == "." ? name : folder + '/' + name;
        struct stat st {};
        ::lstat(path.constData(), &st);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(path.constData(), target, sizeof target);
            found[path] = "-> " + QByteArray(target, qMax<ssize_t>(length, 0));
        } else if (S_ISDIR(st.st_mode)) {
            found[path] = "folder";
            found.insert(tree(path));
        } else {
            found[path] = readAt(path);
        }
    }
    ::closedir(dir);
    return found;
}

// A small tmpfs mounted in the temporary folder, unmounted again however the test ends.
class SmallDisk {
public:
    // The path is kept absolute: a test that fails inside the mount leaves it the working
    // folder.
    SmallDisk(const QString& path, const char* options)
        : path_(QDir::current().absoluteFilePath(path)) {
        if (!QDir().mkpath(path)) {
            reason_ = u"cannot make the mount point"_s;
            return;
        }
        if (::mount("tmpfs", native(path), "tmpfs", 0, options) != 0) {
            reason_ = u"mounting a tmpfs is refused here (%1)"_s.arg(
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

#ifdef Q_OS_LINUX
// A FUSE folder (bindfs) showing another one: a file system on which no file is made without
// a name. Unmounted however the test ends.
class FuseFolder {
public:
    FuseFolder(const QString& shown, const QString& path)
        : path_(QDir::current().absoluteFilePath(path)) {
        if (!QDir().mkpath(shown) || !QDir().mkpath(path)) {
            reason_ = u"cannot make the folders"_s;
            return;
        }
        QProcess bindfs;
        bindfs.start(u"bindfs"_s, {shown, path});
        if (!bindfs.waitForFinished(30000) || bindfs.exitStatus() != QProcess::NormalExit ||
            bindfs.exitCode() != 0) {
            reason_ = bindfs.error() == QProcess::FailedToStart
                          ? u"bindfs is not installed (Debian's bindfs)"_s
                          : u"FUSE mounts are refused here: "_s +
                                QString::fromLocal8Bit(bindfs.readAllStandardError());
            return;
        }
        mounted_ = true;
    }
    ~FuseFolder() {
        if (mounted_ && ::umount2(native(path_), MNT_DETACH) != 0)
            QProcess::execute(u"fusermount3"_s, {u"-u"_s, u"-z"_s, path_});
    }
    FuseFolder(const FuseFolder&) = delete;
    FuseFolder& operator=(const FuseFolder&) = delete;

    // Empty when mounted.
    QString refusal() const { return reason_; }

private:
    QString path_;
    QString reason_;
    bool mounted_ = false;
};

// Runs what in a child process with a mount namespace of its own, as `unshare -m` makes one: what
// it mounts no other process sees, and it goes with the child. The child's text; nothing when
// the namespace is refused, with why in reason.
std::optional<QString> inOwnMounts(const std::function<QString()>& what, QString& reason) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        reason = u"no pipe"_s;
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray out;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            out = QByteArray("\1") + std::strerror(errno);
        else
            out = what().toUtf8();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(pipeEnds[1], out.constData() + at, size_t(out.size() - at));
            if (n <= 0) break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        reason = u"the child process failed"_s;
        return std::nullopt;
    }
    if (got.startsWith('\1')) {
        reason = u"a mount namespace of its own is refused here (%1)"_s.arg(
            QString::fromLocal8Bit(got.mid(1)));
        return std::nullopt;
    }
    return QString::fromUtf8(got);
}

// Sets the time of the last change an hour back.
bool age(const QString& path) {
    struct stat st {};
    if (::stat(native(path), &st) != 0) return false;
    // Both times given: through bindfs a time left out (UTIME_OMIT) set both to now.
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, st.st_mtim.tv_nsec}};
    return ::utimensat(AT_FDCWD, native(path), times, 0) == 0;
}

// Runs a tool of Debian's acl or attr package; its standard output, or nothing and why not.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              QString* why = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return process.readAllStandardOutput();
    if (why)
        *why = u"%1 %2: %3"_s.arg(program, arguments.join(u' '),
                                  process.error() == QProcess::FailedToStart
                                      ? u"not installed (Debian's acl and attr packages)"_s
                                      : QString::fromLocal8Bit(process.readAllStandardError()));
    return std::nullopt;
}

// From now on fsetxattr fails in this process as on a file system whose new files take no
// extended attributes. A filter for the one system call; the process cannot lift it again.
bool refuseAttributes() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsetxattr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof filter / sizeof *filter, filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// What stands at the page name, or at the end of the link there.
enum class Node { Pipe, Socket, CharDevice, BlockDevice, Folder, LinkLoop, LinkToItself };

// Makes a node of the kind at path, named as in "a named pipe"; the reason when the system
// refuses, else empty.
QString makeNode(Node kind, const char* name, const QString& path) {
    if (kind == Node::Folder) return QDir().mkdir(path) ? QString() : u"cannot make a folder"_s;
#ifdef Q_OS_LINUX
    int result = -1;
    if (kind == Node::Pipe) {
        result = ::mkfifo(native(path), 0644);
    } else if (kind == Node::Socket) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, native(path).constData(), sizeof address.sun_path - 1);
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
    } else if (kind == Node::CharDevice) {
        result = ::mknod(native(path), S_IFCHR | 0644, kUnusedCharDevice);
    } else if (kind == Node::BlockDevice) {
        result = ::mknod(native(path), S_IFBLK | 0644, kUnusedBlockDevice);
    }
    if (result == 0) return {};
    return u"cannot make %1 here (%2)"_s.arg(QLatin1String(name),
                                             QString::fromLocal8Bit(std::strerror(errno)));
#else
    return u"no %1 on this system"_s.arg(QLatin1String(name));
#endif
}

// Enough of every entry to see any replacement: on Linux inode, type, device numbers and link
// text.
QMap<QString, QString> snapshot() {
    QMap<QString, QString> nodes;
    for (const QString& name : entries()) {
        const QFileInfo info(name);
        QString& node = nodes[name];
        node = u"%1 %2 %3"_s.arg(info.isDir()).arg(info.size()).arg(info.symLinkTarget());
#ifdef Q_OS_LINUX
        struct stat st {};
        ::lstat(native(name), &st);
        node += u" %1 %2 %3"_s.arg(st.st_ino).arg(st.st_mode, 0, 8).arg(st.st_rdev);
#endif
    }
    return nodes;
}

}  // namespace

Q_DECLARE_METATYPE(Node)
Q_DECLARE_METATYPE(Platform::Cause)

class TestPageFileFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void notRegularFiles_data();
    void notRegularFiles();
    void danglingLinkNamesTarget();
    void startUpWritesOnlyInPageFolder();
    void linksFollowedAsTheSystemDoes_data();
    void linksFollowedAsTheSystemDoes();
    void sizeLimit_data();
    void sizeLimit();
    void sizeThatLies();
    void storeOverLimit();
    void storeKeepsOwnerAndMode_data();
    void storeKeepsOwnerAndMode();
    void storeKeepsAttributes();
    void readOnlyFileIsLeftAlone_data();
    void readOnlyFileIsLeftAlone();
    void storeKeepsAclAndXattrs_data();
    void storeKeepsAclAndXattrs();
    void storeAddsNoAcl();
    void newFileTakesUmask();
    void killedStoreLeavesNothing_data();
    void killedStoreLeavesNothing();
    void diskFull();
    void noMoreFiles();
    void readOnlyDisk();
    void folderRefusesWriting();
    void folderGone();
    void fileInUse_data();
    void fileInUse();
    void readOnlyFile();
    void immutableFile();
    void mountedOnPage_data();
    void mountedOnPage();
    void newFileHiddenUntilRenamed();
    void heldNewFileRemoved();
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
    QTest::addColumn<Node>("node");
    QTest::addColumn<QByteArray>("name");  // of the node, as the message names it
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("reason");  // %DIR% stands for the row's own temporary folder

    const QString linked = u"pvx3.txt is a symbolic link to %1/node, which is %2, not a file"_s;
    const struct {
        const char* row;
        Node node;
        const char* kind;
    } kinds[] = {
        {"named pipe", Node::Pipe, "a named pipe"},
        {"socket", Node::Socket, "a socket"},
        {"character device", Node::CharDevice, "a character device"},
        {"block device", Node::BlockDevice, "a block device"},
        {"folder", Node::Folder, "a folder"},
    };
    for (const auto& k : kinds) {
        QTest::newRow(k.row) << k.node << QByteArray(k.kind) << false
                             << u"pvx3.txt is %1, not a file"_s.arg(QLatin1String(k.kind));
        QTest::newRow(qPrintable(u"link to a "_s + QLatin1String(k.row)))
            << k.node << QByteArray(k.kind) << true
            << linked.arg(u"%DIR%"_s, QLatin1String(k.kind));
    }
    const QString loop =
        u"pvx3.txt is a symbolic link that leads in a loop (or through too many links); remove "
        "it or point it at a file"_s;
    QTest::newRow("link loop") << Node::LinkLoop << QByteArray() << true << loop;
    QTest::newRow("link to itself") << Node::LinkToItself << QByteArray() << true << loop;
}

void TestPageFileFaults::notRegularFiles() {
    QFETCH(Node, node);
    QFETCH(QByteArray, name);
    QFETCH(bool, throughLink);
    QFETCH(QString, reason);
    reason.replace(u"%DIR%"_s, QDir::currentPath());
#ifdef Q_OS_WIN
    if (throughLink) QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif

    if (node == Node::LinkLoop) {
        QVERIFY(QFile::link(u"pvx3.txt"_s, u"node"_s));
        QVERIFY(QFile::link(u"node"_s, u"pvx3.txt"_s));
    } else if (node == Node::LinkToItself) {
        QVERIFY(QFile::link(u"pvx3.txt"_s, u"pvx3.txt"_s));
    } else {
        const QString refused =
            makeNode(node, name.constData(), throughLink ? u"node"_s : u"pvx3.txt"_s);
        if (!refused.isEmpty()) QSKIP(qPrintable(refused));
        if (throughLink) QVERIFY(QFile::link(u"node"_s, u"pvx3.txt"_s));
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
    QVERIFY(QDir().mkdir(u"shared"_s));
    QVERIFY(QFile::link(u"shared/page.txt"_s, u"pvx2.txt"_s));
    const QString target = QDir::current().absoluteFilePath(u"shared/page.txt"_s);
    const auto loaded = PageStore().loadPage(2);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(),
             about(2, "cannot be read: ") +
                 u"pvx2.txt is a symbolic link to %1, which does not exist"_s.arg(target));
    QCOMPARE(loaded.error().kind, PageError::Kind::Failed);  // a link is there

    // Start-up only reports it; a store, which the user asks for, creates the target.
    const QString leftAlone =
        u"pvx%1.txt is a symbolic link to %2, which does not exist; start-up creates no file "
        "through a link: point the link at a page file, or remove the link and start the "
        "program again for a blank page here"_s;
    QCOMPARE(messages(PageStore().ensurePageFiles()),
             QStringList{about(2, "cannot be created: ") + leftAlone.arg(2).arg(target)});
    QCOMPARE(entries(u"shared"_s), QStringList());
    QCOMPARE(messageOf(PageStore().savePage(2, sampleRecord())), QString());
    QVERIFY(QFileInfo(u"pvx2.txt"_s).isSymLink());
    QCOMPARE(readBytes(u"shared/page.txt"_s), PageFormat::writePage(sampleRecord()).value());
    QCOMPARE(entries(u"shared"_s), QStringList{u"page.txt"_s});

    // A target in a folder that does not exist cannot be created; the message says where.
    QVERIFY(QFile::remove(u"pvx4.txt"_s));
    QVERIFY(QFile::link(u"nowhere/page.txt"_s, u"pvx4.txt"_s));
    const QString nowhere = QDir::current().absoluteFilePath(u"nowhere/page.txt"_s);
    QCOMPARE(
        messageOf(PageStore().savePage(4, sampleRecord())),
        about(4, "cannot be stored: ") +
            u"pvx4.txt is a symbolic link to %1, in a folder that does not exist"_s.arg(nowhere));
    QCOMPARE(messages(PageStore().ensurePageFiles()),
             QStringList{about(4, "cannot be created: ") + leftAlone.arg(4).arg(nowhere)});
}

void TestPageFileFaults::startUpWritesOnlyInPageFolder() {
#ifdef Q_OS_LINUX
    // A page folder someone else prepared, with links out of it to a file of nobody's, mode
    // 0600 and empty, and to names that do not exist; and a hard link to another such file.
    const bool root = ::geteuid() == 0;
    QVERIFY(QDir().mkdir(u"victim"_s));
    QVERIFY(QDir().mkdir(u"pages"_s));
    for (const char* name : {"victim/empty.conf", "victim/other.conf"}) {
        writeAt(name, {});
        if (root) QCOMPARE(::chown(name, 65534, 65534), 0);
        QCOMPARE(::chmod(name, 0600), 0);
    }
    QCOMPARE(::symlink("../victim/empty.conf", "pages/pvx1.txt"), 0);
    QCOMPARE(::symlink("../victim/missing.conf", "pages/pvx2.txt"), 0);
    QCOMPARE(::symlink("../victim/gone/missing.conf", "pages/pvx3.txt"), 0);
    QCOMPARE(::link("victim/other.conf", "pages/pvx4.txt"), 0);
    const auto described = [](const QByteArray& folder) {
        QStringList lines;
        for (const QByteArray& path : tree(folder).keys()) {
            struct stat st {};
            ::lstat(path.constData(), &st);
            lines << u"%1 inode %2 mode %3 owner %4:%5 size %6 time %7.%8"_s
                         .arg(QString::fromLatin1(path))
                         .arg(st.st_ino)
                         .arg(st.st_mode, 0, 8)
                         .arg(st.st_uid)
                         .arg(st.st_gid)
                         .arg(st.st_size)
                         .arg(st.st_mtim.tv_sec)
                         .arg(st.st_mtim.tv_nsec);
        }
        return lines;
    };
    const QStringList victim = described("victim");
    const QString victimPath = QDir::current().absoluteFilePath(u"victim"_s);

    QVERIFY(QDir::setCurrent(u"pages"_s));
    const QString tail =
        u"start-up %1 no file through a link: point the link at a page file, or remove the link "
        "and start the program again for a blank page here"_s;
    const QString link = u"pvx%1.txt is a symbolic link to %2/%3, which %4; "_s;
    QCOMPARE(messages(PageStore().ensurePageFiles()),
             (QStringList{
                 about(1, "cannot be created: ") +
                     link.arg(1).arg(victimPath, u"empty.conf"_s, u"is an empty file"_s) +
                     tail.arg(u"fills"_s),
                 about(2, "cannot be created: ") +
                     link.arg(2).arg(victimPath, u"missing.conf"_s, u"does not exist"_s) +
                     tail.arg(u"creates"_s),
                 about(3, "cannot be created: ") +
                     link.arg(3).arg(victimPath, u"gone/missing.conf"_s, u"does not exist"_s) +
                     tail.arg(u"creates"_s),
             }));
    QVERIFY(QDir::setCurrent(u".."_s));
    QCOMPARE(described("victim"), victim);
    // The empty file in the page folder itself has the template, under a name of its own now.
    QCOMPARE(readAt("pages/pvx4.txt"), crlf(18));
    QCOMPARE(readAt("pages/pvx5.txt"), crlf(18));
    QCOMPARE(tree("pages").keys(),
             (QByteArrayList{"pages/pvx1.txt", "pages/pvx2.txt", "pages/pvx3.txt", "pages/pvx4.txt",
                             "pages/pvx5.txt"}));

    // A store, which the user asks for, writes through the link and keeps owner and mode.
    QVERIFY(QDir::setCurrent(u"pages"_s));
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QVERIFY(QDir::setCurrent(u".."_s));
    QCOMPARE(readAt("victim/empty.conf"), PageFormat::writePage(sampleRecord()).value());
    struct stat st {};
    QCOMPARE(::stat("victim/empty.conf", &st), 0);
    QCOMPARE(st.st_mode & 07777, 0600u);
    if (root) QCOMPARE(st.st_uid, uid_t(65534));
    QVERIFY(QFileInfo(u"pages/pvx1.txt"_s).isSymLink());
#else
    QSKIP("needs POSIX symbolic links, owners and modes");
#endif
}

void TestPageFileFaults::linksFollowedAsTheSystemDoes_data() {
    QTest::addColumn<QByteArrayList>("layout");  // "folder path", "file path", "link path text"
    QTest::addColumn<QByteArray>("page");        // the file the system opens for pvx1.txt

    // ".." after a linked folder leads up from where that folder is; read as text it would
    // lead to the unrelated target.txt here.
    QTest::newRow(".. after a linked folder")
        << QByteArrayList{"folder elsewhere/sub", "file elsewhere/target.txt", "file target.txt",
                          "link lnkdir elsewhere/sub", "link pvx1.txt lnkdir/../target.txt"}
        << QByteArray("elsewhere/target.txt");
    // A link inside a linked folder, read in the folder it really is in; as text its target
    // would be in a folder that does not exist.
    QTest::newRow("chain through a linked folder")
        << QByteArrayList{"folder far/a/b",
                          "folder far/c",
                          "file far/c/page.txt",
                          "link linked far/a/b",
                          "link far/a/b/page.txt ../../c/page.txt",
                          "link pvx1.txt linked/page.txt"}
        << QByteArray("far/c/page.txt");
    // Decoded and encoded again, the name would have U+FFFD in place of the byte 0xFF.
    QTest::newRow("target named in bytes that are not UTF-8")
        << QByteArrayList{"file bad\xFFname.txt", "link pvx1.txt bad\xFFname.txt"}
        << QByteArray("bad\xFFname.txt");
}

void TestPageFileFaults::linksFollowedAsTheSystemDoes() {
#ifdef Q_OS_LINUX
    QFETCH(QByteArrayList, layout);
    QFETCH(QByteArray, page);
    int files = 0;
    for (const QByteArray& step : layout) {
        const QByteArrayList words = step.split(' ');
        if (words[0] == "folder") {
            makeFolders(words[1]);
        } else if (words[0] == "file") {
            PageRecord record;
            record.entry(1) = u"file %1"_s.arg(++files);
            writeAt(words[1], PageFormat::writePage(record).value());
        } else {
            QCOMPARE(::symlink(words[2].constData(), words[1].constData()), 0);
        }
    }
    const auto before = tree();
    QVERIFY(before.contains(page));

    PageStore store;
    PageStamp stamp;
    const auto loaded = store.loadPage(1, &stamp);
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.value(), PageFormat::readPage(before[page]).value());
    // With the stamp the file is found unchanged; without it, as after Overwrite, the same
    // file is written again. Nothing else changes, and the links stay.
    PageStamp written;
    QCOMPARE(messageOf(store.savePage(1, sampleRecord(), &stamp, &written)), QString());
    QVERIFY(written.exists);
    PageRecord again = sampleRecord();
    again.entry(2) = u"again"_s;
    QCOMPARE(messageOf(store.savePage(1, again)), QString());
    auto expected = before;
    expected[page] = PageFormat::writePage(again).value();
    const auto after = tree();
    QCOMPARE(after.keys(), expected.keys());
    QCOMPARE(after, expected);

    // Messages name the file the system opens.
    QCOMPARE(::unlink(page.constData()), 0);
    const QByteArray real = native(QDir::currentPath()) + '/' + page;
    const auto missing = store.loadPage(1);
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error().message(),
             about(1, "cannot be read: ") +
                 u"pvx1.txt is a symbolic link to %1, which does not exist"_s.arg(
                     QFile::decodeName(real)));
#else
    QSKIP("needs POSIX symbolic links");
#endif
}

void TestPageFileFaults::sizeLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");

    const QString limit = QString::number(PageStore::kMaxPageBytes / 1'000'000);
    // A sparse file of NUL bytes, one long line: read, it fails for its lines.
    QTest::newRow("at the limit: read")
        << PageStore::kMaxPageBytes << u"the file has 1 line; a page needs at least 15"_s;
    QTest::newRow("one byte over: refused")
        << PageStore::kMaxPageBytes + 1
        << u"the file is %1.1 MB; a page holds at most %1 MB"_s.arg(limit);
    QTest::newRow("200 MB: refused")
        << qint64(200'000'000) << u"the file is 200 MB; a page holds at most %1 MB"_s.arg(limit);
}

void TestPageFileFaults::sizeLimit() {
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    {
        QFile file(u"pvx4.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    const auto loaded = PageStore().loadPage(4);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(), about(4, "cannot be read: ") + reason);
    QCOMPARE(QFileInfo(u"pvx4.txt"_s).size(), size);
}

void TestPageFileFaults::sizeThatLies() {
#ifdef Q_OS_LINUX
    // Files under /proc give their size as 0; this one is only ever read.
    QVERIFY(QFileInfo(u"/proc/self/status"_s).size() == 0);
    QVERIFY(QFile::link(u"/proc/self/status"_s, u"pvx1.txt"_s));
    const auto whole = PageStore().loadPage(1);
    QVERIFY(whole.ok());
    QVERIFY2(whole.value().entry(1).startsWith(u"Name:"), qPrintable(whole.value().entry(1)));

    const auto stopped = PageStore(100'000 / 1000).loadPage(1);
    QVERIFY(!stopped.ok());
    QCOMPARE(stopped.error().message(),
             about(1, "cannot be read: ") +
                 u"the file holds more than 0.1 MB; a page holds at most 0.1 MB"_s);
#else
    QSKIP("needs /proc");
#endif
}

void TestPageFileFaults::storeOverLimit() {
    writeBytes(u"pvx1.txt"_s, crlf(18));
    PageRecord record;
    record.entry(kMemoEntry) = QString(1'500'000, u'm');
    QCOMPARE(messageOf(PageStore(1'000'000).savePage(1, record)),
             about(1, "cannot be stored: ") +
                 u"the page would take 1.6 MB; a page holds at most 1 MB"_s);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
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
    const QString file = link ? u"target.txt"_s : u"pvx1.txt"_s;
    writeBytes(file, crlf(18));
    if (link) QVERIFY(QFile::link(file, u"pvx1.txt"_s));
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
    if (link) QVERIFY(QFileInfo(u"pvx1.txt"_s).isSymLink());
    if (root) QCOMPARE(after.st_uid, uid_t(65534));
    if (root || mode & 0400) QCOMPARE(PageStore().loadPage(1).value(), sampleRecord());
#else
    QSKIP("needs POSIX owners and modes");
#endif
}

// Windows has no owner and mode to keep, but the attributes a user sets.
void TestPageFileFaults::storeKeepsAttributes() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_s, crlf(18));
    constexpr DWORD kSet = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    QVERIFY(SetFileAttributesW(L"pvx1.txt", kSet));
    if ((GetFileAttributesW(L"pvx1.txt") & kSet) != kSet)
        QSKIP("this file system keeps no such attributes");

    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QCOMPARE(GetFileAttributesW(L"pvx1.txt") & kSet, kSet);
    QCOMPARE(readBytes(u"pvx1.txt"_s), PageFormat::writePage(sampleRecord()).value());
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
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
    const QString file = link ? u"target.txt"_s : u"pvx1.txt"_s;
    const QByteArray page = PageFormat::writePage(sampleRecord()).value();
    writeBytes(file, page);
    writeBytes(u"pvx2.txt"_s, {});
    if (link) QVERIFY(QFile::link(file, u"pvx1.txt"_s));
#ifdef Q_OS_WIN
    Q_UNUSED(mode);
    Q_UNUSED(rootWrites);
    const bool refused = true;
    const bool readable = true;
    for (const wchar_t* name : {L"pvx1.txt", L"pvx2.txt"})
        QVERIFY(SetFileAttributesW(name, FILE_ATTRIBUTE_READONLY));
    const auto how = [](const QString&) {
        return u"clear \"Read-only\" in the file's Properties (right-click it in Explorer) and try "
               "again"_s;
    };
#else
    const bool root = ::geteuid() == 0;
    const bool refused = !(rootWrites && root);
    const bool readable = root || mode & 0400;
    for (const QString& name : {file, u"pvx2.txt"_s}) QCOMPARE(::chmod(native(name), mode), 0);
    const auto how = [](const QString& name) {
        return u"give yourself write permission on it, for example with chmod u+w %1 in that "
               "folder"_s.arg(name);
    };
#endif
    const auto before = snapshot();
    PageRecord changed = sampleRecord();
    changed.entry(2) = u"changed"_s;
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
    for (const QString& name : {file, u"pvx2.txt"_s}) ::chmod(native(name), 0644);
#endif
    if (!refused) {
        QCOMPARE(loaded.value(), changed);
        QCOMPARE(stored, QString());
        QCOMPARE(created, QStringList());
        return;
    }
    const auto reason = [&](int n) {
        return u"the file is read-only; to allow changes, "_s + how(PageStore::pageFileName(n));
    };
    QCOMPARE(stored, about(1, "cannot be stored: ") + reason(1));
    QCOMPARE(created, QStringList{about(2, "cannot be created: ") + reason(2)});
    // Nothing was replaced, not even by a file of the same bytes, and nothing was left beside.
    QCOMPARE(after, before);
    QCOMPARE(readBytes(file), page);
    QCOMPARE(readBytes(u"pvx2.txt"_s), QByteArray());
    // The page is still shown.
    if (readable) QCOMPARE(loaded.value(), sampleRecord());
}

void TestPageFileFaults::storeKeepsAclAndXattrs_data() {
    QTest::addColumn<bool>("refused");  // the new file takes no extended attributes
    QTest::newRow("copied to the new file") << false;
    QTest::newRow("refused: the mode raises no one's permission") << true;
}

void TestPageFileFaults::storeKeepsAclAndXattrs() {
#ifdef Q_OS_LINUX
    QFETCH(bool, refused);
    // tmpfs took no user.* attributes before Linux 6.6: then a folder of the build tree.
    std::unique_ptr<QTemporaryDir> elsewhere;
    const auto prepare = [] {
        writeBytes(u"pvx1.txt"_s, crlf(18));
        QString why;
        if (::chmod("pvx1.txt", 0640) != 0 ||
            !run(u"setfacl"_s, {u"-m"_s, u"u:nobody:rw-,g::r--,m::rw-"_s, u"pvx1.txt"_s}, &why) ||
            !run(u"setfattr"_s, {u"-n"_s, u"user.origin"_s, u"-v"_s, u"kept"_s, u"pvx1.txt"_s},
                 &why))
            return why.isEmpty() ? u"chmod failed"_s : why;
        return QString();
    };
    QString refusal = prepare();
    if (!refusal.isEmpty()) {
        elsewhere = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                                    u"/xattrs-XXXXXX"_s);
        QVERIFY(elsewhere->isValid() && QDir::setCurrent(elsewhere->path()));
        const QString again = prepare();
        if (!again.isEmpty())
            QSKIP(
                qPrintable(u"neither the temporary folder nor the build tree takes ACLs and "
                           "user attributes here: "_s +
                           again));
    }
    const auto acl = [] {
        return run(u"getfacl"_s, {u"--omit-header"_s, u"pvx1.txt"_s}).value_or("<failed>");
    };
    const QByteArray before = acl();
    // The owning group reads only; the mode's group bits are the mask, rw-.
    QVERIFY2(before.contains("user:nobody:rw-\ngroup::r--\nmask::rw-\nother::---"),
             before.constData());
    struct stat st {};
    QCOMPARE(::stat("pvx1.txt", &st), 0);
    QCOMPARE(st.st_mode & 0777, 0660u);

    if (refused) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (!refuseAttributes()) ::_exit(2);
            ::_exit(PageStore().savePage(1, sampleRecord()).ok() ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) QSKIP("seccomp filters are refused here");
        QCOMPARE(WEXITSTATUS(status), 0);
    } else {
        QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    }
    QCOMPARE(readBytes(u"pvx1.txt"_s), PageFormat::writePage(sampleRecord()).value());
    QCOMPARE(::stat("pvx1.txt", &st), 0);
    const auto origin =
        run(u"getfattr"_s, {u"--only-values"_s, u"-n"_s, u"user.origin"_s, u"pvx1.txt"_s});
    if (refused) {
        // The named user loses access, and no one gains any.
        QCOMPARE(acl(), QByteArray("user::rw-\ngroup::r--\nother::---\n\n"));
        QCOMPARE(st.st_mode & 0777, 0640u);
        QVERIFY(!origin);
    } else {
        QCOMPARE(acl(), before);
        QCOMPARE(st.st_mode & 0777, 0660u);
        QCOMPARE(origin.value_or("<missing>"), QByteArray("kept"));
    }
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
    if (elsewhere) QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs POSIX ACLs and extended attributes");
#endif
}

// A new file takes the folder's default ACL; the page had none, and keeps none.
void TestPageFileFaults::storeAddsNoAcl() {
#ifdef Q_OS_LINUX
    writeBytes(u"pvx1.txt"_s, crlf(18));
    QCOMPARE(::chmod("pvx1.txt", 0600), 0);
    QString why;
    if (!run(u"setfacl"_s, {u"-d"_s, u"-m"_s, u"u:nobody:rw-"_s, u"."_s}, &why))
        QSKIP(qPrintable(why));
    const auto acl = [] {
        return run(u"getfacl"_s, {u"--omit-header"_s, u"pvx1.txt"_s}).value_or("<failed>");
    };
    QCOMPARE(acl(), QByteArray("user::rw-\ngroup::---\nother::---\n\n"));
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QCOMPARE(acl(), QByteArray("user::rw-\ngroup::---\nother::---\n\n"));
    QCOMPARE(QFileInfo(u"pvx1.txt"_s).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
#else
    QSKIP("needs POSIX ACLs");
#endif
}

void TestPageFileFaults::newFileTakesUmask() {
#ifdef Q_OS_LINUX
    const mode_t saved = ::umask(027);
    const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
    ::umask(saved);
    QCOMPARE(messageOf(stored), QString());
    QCOMPARE(QFileInfo(u"pvx1.txt"_s).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadUser | QFile::WriteUser |
                                                         QFile::ReadGroup);
#else
    QSKIP("needs a umask");
#endif
}

void TestPageFileFaults::killedStoreLeavesNothing_data() {
    QTest::addColumn<bool>("fuse");          // a FUSE folder, where no file is without a name
    QTest::addColumn<bool>("whileWriting");  // else right before the rename
    QTest::addColumn<bool>("leftover");      // the new file is there after the kill

    // Without a name the new file goes with the process.
    QTest::newRow("local folder, killed while writing") << false << true << false;
    QTest::newRow("local folder, killed before the rename") << false << false << true;
    QTest::newRow("FUSE folder, killed while writing") << true << true << true;
    QTest::newRow("FUSE folder, killed before the rename") << true << false << true;
}

void TestPageFileFaults::killedStoreLeavesNothing() {
#ifdef Q_OS_LINUX
    QFETCH(bool, fuse);
    QFETCH(bool, whileWriting);
    QFETCH(bool, leftover);
    std::unique_ptr<FuseFolder> folder;
    if (fuse) {
        folder = std::make_unique<FuseFolder>(u"shown"_s, u"fuse"_s);
        if (!folder->refusal().isEmpty()) QSKIP(qPrintable(folder->refusal()));
        QVERIFY(QDir::setCurrent(u"fuse"_s));
    }
    writeBytes(u"pvx1.txt"_s, crlf(18));
    PageRecord big;
    big.entry(kMemoEntry) = longMemo(300'000);

    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (whileWriting) {
            // SIGXFSZ ends the process at the write that passes 100 kB.
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit size{};
            ::getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = 100'000;
            ::setrlimit(RLIMIT_FSIZE, &size);
            PageStore().savePage(1, big);
        } else {
            Platform::replaceFile(u"pvx1.txt"_s, PageFormat::writePage(big).value(),
                                  [](const Platform::FileInfo&) {
                                      ::raise(SIGKILL);
                                      return true;
                                  });
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), whileWriting ? SIGXFSZ : SIGKILL);
    const QStringList left = entries().filter(QRegularExpression(u"^\\.pvx1\\.txt\\."_s));
    QCOMPARE(left.size(), leftover ? 1 : 0);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));

    // Start-up keeps what may be a second window's store under way, and removes it once it
    // has not changed for minutes.
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    QCOMPARE(entries().filter(QRegularExpression(u"^\\.pvx1\\.txt\\."_s)), left);
    for (const QString& name : left) QVERIFY(age(name));
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    QCOMPARE(entries(), (QStringList{u"pvx1.txt"_s, u"pvx2.txt"_s, u"pvx3.txt"_s, u"pvx4.txt"_s,
                                     u"pvx5.txt"_s}));
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs fork, signals and FUSE");
#endif
}

void TestPageFileFaults::diskFull() {
#ifdef Q_OS_LINUX
    SmallDisk disk(u"disk"_s, "size=64k");
    if (!disk.refusal().isEmpty()) QSKIP(qPrintable(disk.refusal()));
    QVERIFY(QDir::setCurrent(u"disk"_s));
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    PageRecord big;
    big.entry(kMemoEntry) = longMemo(200'000);  // the disk fills part-way through it
    QCOMPARE(messageOf(PageStore().savePage(1, big)),
             about(1, "cannot be stored: ") +
                 u"there is no space left on the disk; make room and try again"_s);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    QCOMPARE(entries().size(), 5);
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs a tmpfs mount");
#endif
}

// Room on the disk, as df shows it, but no inode left for a new file.
void TestPageFileFaults::noMoreFiles() {
#ifdef Q_OS_LINUX
    SmallDisk disk(u"disk"_s, "size=1m,nr_inodes=16");
    if (!disk.refusal().isEmpty()) QSKIP(qPrintable(disk.refusal()));
    QVERIFY(QDir::setCurrent(u"disk"_s));
    writeBytes(u"pvx1.txt"_s, crlf(18));
    int fillers = 0;
    for (; fillers < 100; ++fillers) {
        const QByteArray name = "filler" + QByteArray::number(fillers);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) break;
        ::close(fd);
    }
    QVERIFY(errno == ENOSPC && fillers < 100);
    const QString reason =
        u"the file system can hold no more files, though there is space on the disk; delete "
        "files you no longer need on it and try again"_s;
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())),
             about(1, "cannot be stored: ") + reason);
    const auto failures = PageStore().ensurePageFiles();
    QCOMPARE(failures.size(), 4);
    QCOMPARE(failures.first().message(), about(2, "cannot be created: ") + reason);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    QVERIFY(QDir::setCurrent(dir_->path()));
#else
    QSKIP("needs a tmpfs mount");
#endif
}

void TestPageFileFaults::readOnlyDisk() {
#ifdef Q_OS_LINUX
    SmallDisk disk(u"disk"_s, "size=1m");
    if (!disk.refusal().isEmpty()) QSKIP(qPrintable(disk.refusal()));
    writeBytes(u"disk/pvx1.txt"_s, crlf(18));
    if (!disk.makeReadOnly()) QSKIP("remounting read-only is refused here");
    QVERIFY(QDir::setCurrent(u"disk"_s));
    const QString reason = u"the disk or file system is read-only"_s;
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
    writeBytes(u"pvx1.txt"_s, crlf(18));
    // Root may write in any folder but an immutable one; others are kept out by the mode.
    const bool immutable = ::geteuid() == 0 && setImmutable(u"."_s, true);
    if (!immutable) QCOMPARE(::chmod(".", 0555), 0);
    const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
    if (immutable)
        setImmutable(u"."_s, false);
    else
        ::chmod(".", 0700);
    if (!immutable && ::geteuid() == 0) QSKIP("root, and no immutable folders here");
    QCOMPARE(messageOf(stored),
             about(1, "cannot be stored: ") +
                 u"permission denied; the file or its folder does not allow it"_s);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
#else
    QSKIP("needs POSIX folder modes");
#endif
}

void TestPageFileFaults::folderGone() {
#ifdef Q_OS_LINUX
    QVERIFY(QDir().mkdir(u"work"_s));
    QVERIFY(QDir::setCurrent(u"work"_s));
    const QString folder = QDir::currentPath();
    PageStore store;
    QCOMPARE(messages(store.ensurePageFiles()), QStringList());
    PageStamp stamp;
    QVERIFY(store.loadPage(2, &stamp).ok());
    QVERIFY(QDir(folder).removeRecursively());

    // A restart would lose the edits in the window: the store says how to keep them.
    const QString gone =
        u"the folder no longer exists (it was deleted or moved while the program ran); put it "
        "back, or make it again, and "_s;
    const QString storeAgain = gone + u"store again, or copy the text out with Copy"_s;
    const auto loaded = store.loadPage(1);
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().message(),
             about(1, "cannot be read: ", folder) + gone + u"choose the page again"_s);
    QCOMPARE(loaded.error().kind, PageError::Kind::Failed);  // gone with its folder
    QCOMPARE(messageOf(store.savePage(1, sampleRecord())),
             about(1, "cannot be stored: ", folder) + storeAgain);
    // Not "another program deleted the file", which offers to overwrite it.
    const PageResult<void> stored = store.savePage(2, sampleRecord(), &stamp);
    QCOMPARE(messageOf(stored), about(2, "cannot be stored: ", folder) + storeAgain);
    QCOMPARE(stored.error().kind, PageError::Kind::Failed);
    const auto failures = store.ensurePageFiles();
    QCOMPARE(failures.size(), 5);
    QCOMPARE(failures.first().message(),
             about(1, "cannot be created: ", folder) + gone + u"try again"_s);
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
        QFile file(u"pvx1.txt"_s);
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
                 u"there is not enough memory for it; close other programs and try again"_s);
#else
    QSKIP("AddressSanitizer needs more address space than the limit would leave");
#endif
}

void TestPageFileFaults::fileInUse_data() {
    QTest::addColumn<uint>("share");  // what the other program lets others do meanwhile
    QTest::addColumn<int>("heldMs");  // how long it holds the file; 0: all through the store
    QTest::addColumn<bool>("readable");

#ifdef Q_OS_WIN
    QTest::newRow("shares nothing, held throughout") << 0u << 0 << false;
    QTest::newRow("shares reading, held throughout") << uint(FILE_SHARE_READ) << 0 << true;
    QTest::newRow("shares nothing, 0.3 s") << 0u << 300 << false;
    QTest::newRow("shares reading, 0.3 s") << uint(FILE_SHARE_READ) << 300 << true;
    QTest::newRow("shares reading and deleting, 0.3 s")
        << uint(FILE_SHARE_READ | FILE_SHARE_DELETE) << 300 << true;
#else
    QTest::newRow("not Windows") << 0u << 0 << false;
#endif
}

// Held as a virus scanner, the indexer or a sync tool holds a file for a moment, or as a
// program that locks its file holds it. A file held for good is named in use after the wait.
void TestPageFileFaults::fileInUse() {
#ifdef Q_OS_WIN
    QFETCH(uint, share);
    QFETCH(int, heldMs);
    QFETCH(bool, readable);
    writeBytes(u"pvx1.txt"_s, crlf(18));
    const QString reason =
        u"the file is in use or locked by another program; close it there and try again"_s;
    HANDLE held = CreateFileW(L"pvx1.txt", GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    if (heldMs == 0) {
        const auto loaded = PageStore().loadPage(1);
        const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
        CloseHandle(held);
        if (readable) {
            QCOMPARE(loaded.value(), PageRecord{});
        } else {
            QVERIFY(!loaded.ok());
            QCOMPARE(loaded.error().message(), about(1, "cannot be read: ") + reason);
        }
        QCOMPARE(messageOf(stored), about(1, "cannot be stored: ") + reason);
        QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    } else {
        std::thread holder([held, heldMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            CloseHandle(held);
        });
        PageStamp stamp;
        const auto loaded = PageStore().loadPage(1, &stamp);
        const PageResult<void> stored = PageStore().savePage(1, sampleRecord(), &stamp);
        holder.join();
        QCOMPARE(loaded.value(), PageRecord{});
        QCOMPARE(messageOf(stored), QString());
        QCOMPARE(readBytes(u"pvx1.txt"_s), PageFormat::writePage(sampleRecord()).value());
    }
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
#else
    QSKIP("files are held this way only on Windows");
#endif
}

// Refused for now, with the way to allow it; the file and its attribute stay.
void TestPageFileFaults::readOnlyFile() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_s, crlf(18));
    QVERIFY(SetFileAttributesW(L"pvx1.txt", FILE_ATTRIBUTE_READONLY));
    const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
    const DWORD attributes = GetFileAttributesW(L"pvx1.txt");
    SetFileAttributesW(L"pvx1.txt", FILE_ATTRIBUTE_NORMAL);
    QCOMPARE(messageOf(stored),
             about(1, "cannot be stored: ") +
                 u"the file is read-only; to allow changes, clear \"Read-only\" in the file's "
                 "Properties (right-click it in Explorer) and try again"_s);
    QVERIFY(attributes & FILE_ATTRIBUTE_READONLY);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
#else
    QSKIP("the read-only attribute is Windows'");
#endif
}

// Explorer, a sync tool or the indexer that comes upon the new file while it is written finds
// it hidden and kept out of the index; the page then has the attributes of any page.
// chattr +i keeps root out too: no chmod helps, and the message says what does.
void TestPageFileFaults::immutableFile() {
#ifdef Q_OS_LINUX
    writeBytes(u"pvx1.txt"_s, crlf(18));
    writeBytes(u"pvx2.txt"_s, {});
    if (::geteuid() != 0) QSKIP("chattr +i needs root, and the tests do not run as root");
    if (!setImmutable(u"pvx1.txt"_s, true) || !setImmutable(u"pvx2.txt"_s, true))
        QSKIP("this file system takes no immutable flag");
    const QString stored = messageOf(PageStore().savePage(1, sampleRecord()));
    const QStringList created = messages(PageStore().ensurePageFiles());
    const bool cleared = setImmutable(u"pvx1.txt"_s, false) && setImmutable(u"pvx2.txt"_s, false);
    QVERIFY(cleared);
    const auto reason = [](int page) {
        return u"the file is marked immutable, which keeps everyone from changing it, even its "
               "owner and root; to allow changes, remove the mark, for example with sudo chattr "
               "-i pvx%1.txt in that folder"_s.arg(page);
    };
    QCOMPARE(stored, about(1, "cannot be stored: ") + reason(1));
    QCOMPARE(created, QStringList{about(2, "cannot be created: ") + reason(2)});
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
    QCOMPARE(readBytes(u"pvx2.txt"_s), QByteArray());
#else
    QSKIP("chattr is Linux'");
#endif
}

void TestPageFileFaults::mountedOnPage_data() {
    QTest::addColumn<bool>("readOnly");  // a read-only bind mount of the page itself, else
                                         // another file mounted on it
    QTest::addColumn<Platform::Cause>("injected");  // where no mount can be made
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only bind mount of the file")
        << true << Platform::Cause::ReadOnlyFileSystem << u"the disk or file system is read-only"_s;
    QTest::newRow("a file mounted on it")
        << false << Platform::Cause::MountPoint
        << u"something is mounted on the file (it is a mount point), and a store cannot replace "
           "it there; unmount it, or keep the page in another folder"_s;
}

// Not "in use by another program", which waiting or closing a program would mend.
void TestPageFileFaults::mountedOnPage() {
#ifdef Q_OS_LINUX
    QFETCH(bool, readOnly);
    QFETCH(Platform::Cause, injected);
    QFETCH(QString, reason);
    writeBytes(u"pvx1.txt"_s, crlf(18));
    writeBytes(u"other.txt"_s, crlf(17) + "other\r\n");
    const QByteArray page = QFile::encodeName(QDir::current().absoluteFilePath(u"pvx1.txt"_s));
    QString refusal;
    const auto seen = inOwnMounts(
        [&]() -> QString {
            const QByteArray source = readOnly ? page : QByteArray("other.txt");
            if (::mount(source.constData(), page.constData(), nullptr, MS_BIND, nullptr) != 0)
                return u"\1"_s;
            if (readOnly && ::mount(nullptr, page.constData(), nullptr,
                                    MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return u"\1"_s;
            const QString message = messageOf(PageStore().savePage(1, sampleRecord()));
            return message + u'\n' + QString::fromLatin1(readBytes(u"pvx1.txt"_s).toHex());
        },
        refusal);
    if (seen && *seen != u"\1") {
        const QByteArray kept = readOnly ? crlf(18) : crlf(17) + "other\r\n";
        QCOMPARE(*seen, about(1, "cannot be stored: ") + reason + u'\n' +
                            QString::fromLatin1(kept.toHex()));
        QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
        QCOMPARE(readBytes(u"other.txt"_s), crlf(17) + "other\r\n");
        return;
    }
    // No mounts here: the system's answer at the rename stands in.
    qInfo("%s", qPrintable(seen ? u"bind mounts are refused here; the error injected"_s
                                : refusal + u"; the error injected"_s));
    Platform::Native::setRenameStandIn({[&](int) -> std::optional<Platform::SystemError> {
                                            return Platform::SystemError{injected, u"injected"_s};
                                        },
                                        [](int) {}});
    const QString stored = messageOf(PageStore().savePage(1, sampleRecord()));
    Platform::Native::setRenameStandIn({});
    QCOMPARE(stored, about(1, "cannot be stored: ") + reason);
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
#else
    QSKIP("needs Linux mounts");
#endif
}

void TestPageFileFaults::newFileHiddenUntilRenamed() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_s, crlf(18));
    QStringList seen;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    Platform::Native::setRenameStandIn({[&](int) -> std::optional<Platform::SystemError> {
                                            seen = entries();
                                            if (seen.size() == 2)
                                                attributes = GetFileAttributesW(
                                                    seen.first().toStdWString().c_str());
                                            return std::nullopt;
                                        },
                                        {}});
    const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
    Platform::Native::setRenameStandIn({});
    QCOMPARE(messageOf(stored), QString());
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen.first().startsWith(u".pvx1.txt."), qPrintable(seen.first()));
    // Wine keeps the hidden attribute, but not the other.
    writeBytes(u"probe"_s, "probe");
    QVERIFY(SetFileAttributesW(L"probe", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    const DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | (GetFileAttributesW(L"probe") & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    QVERIFY(DeleteFileW(L"probe"));
    QCOMPARE(attributes & kept, kept);
    QCOMPARE(
        GetFileAttributesW(L"pvx1.txt") &
            (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE),
        DWORD(FILE_ATTRIBUTE_ARCHIVE));
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
#else
    QSKIP("file attributes are Windows'");
#endif
}

// A virus scanner that reads the new file as it is closed may still hold it when the store
// fails; the file is removed once it lets go.
void TestPageFileFaults::heldNewFileRemoved() {
#ifdef Q_OS_WIN
    writeBytes(u"pvx1.txt"_s, crlf(18));
    std::thread holder;
    Platform::Native::setRenameStandIn(
        {[&](int) -> std::optional<Platform::SystemError> {
             const HANDLE held =
                 CreateFileW(entries().first().toStdWString().c_str(), GENERIC_READ, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             if (held != INVALID_HANDLE_VALUE)
                 holder = std::thread([held] {
                     std::this_thread::sleep_for(std::chrono::milliseconds(300));
                     CloseHandle(held);
                 });
             return Platform::SystemError(Platform::Cause::NoSpace, u"full"_s);
         },
         {}});
    const PageResult<void> stored = PageStore().savePage(1, sampleRecord());
    Platform::Native::setRenameStandIn({});
    QVERIFY(holder.joinable());
    holder.join();
    QCOMPARE(messageOf(stored),
             about(1, "cannot be stored: ") +
                 u"there is no space left on the disk; make room and try again"_s);
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
#else
    QSKIP("files are held this way only on Windows");
#endif
}

QTEST_GUILESS_MAIN(TestPageFileFaults)
#include "tst_pagefilefaults.moc"
