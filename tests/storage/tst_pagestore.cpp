/*
 * Runs the page store on real files in a temporary working folder, which init() makes and
 * cleanup() removes around each test row. The tests bring page files into some state, call
 * ensurePageFiles(), loadPage() or savePage(), and check the result or its message together with
 * the bytes and names left on disk, so that a failed store can be seen to leave the old page and
 * no stray file. A PageStamp filled by a load or a store goes into a later store, which refuses if
 * the file has changed since. Checks that need a Linux feature stand behind Q_OS_LINUX.
 */
#include "PageFiles.h"
#include "PageFormat.h"
#include "PageStore.h"
#include "TemporaryWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

using Platform::FileKind;

namespace {

#ifdef Q_OS_LINUX
// The names of the files this process has open.
QStringList openFiles() {
    // The links in this folder lead to sockets and pipes as well as files, and QDir::System keeps
    // those in the list. A caller has to filter for the paths it cares about.
    QStringList names;
    for (const QFileInfo& fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::System | QDir::Files))
        names << fd.symLinkTarget();
    return names;
}

// Limits the size of files this process writes; SIGXFSZ is ignored so a write fails with EFBIG.
class FileSizeLimit {
public:
    // The old limit and handler are saved for the destructor. The signal is ignored before the
    // limit is lowered, because the default action of SIGXFSZ ends the process at the first write
    // past the limit.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Limit and handler belong to the whole process, a test log written to a file included, so an
    // object of this class should live only as long as the store it is meant to disturb.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    sighandler_t previousHandler_ = nullptr;
    bool active_ = false;
};
#endif

enum class Broken { Missing, Folder, Empty, Short, NotCodePage932 };

enum class OutsideChange {
    None,
    StartMissing,
    SameSize,
    SameSizeAndTime,
    Longer,
    RenamedOver,
    Deleted,
    Created
};

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace that holds
// the two enums.
Q_DECLARE_METATYPE(Broken)
Q_DECLARE_METATYPE(OutsideChange)

class TestPageStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageFileNames();
    void firstStartCreatesBlankFiles();
    void emptyFileBecomesBlank();
    void nonEmptyFilesAreNotTouched();
    void startUpGoesOnPastFailures();
    void saveThenLoad();
    void saveReplacesWholeFile();
    void loadFailures_data();
    void loadFailures();
    void lineLengthLimit_data();
    void lineLengthLimit();
    void failedSaveLeavesFile_data();
    void failedSaveLeavesFile();
    void saveFailsPartWay_data();
    void saveFailsPartWay();
    void saveKeepsPermissions();
    void saveKeepsSymbolicLink();
    void stampTellsOutsideChanges_data();
    void stampTellsOutsideChanges();
    void pagesStayInTheirFolder_data();
    void pagesStayInTheirFolder();
    void noFileStaysOpen();

private:
    std::unique_ptr<TemporaryWorkingFolder> dir_;
};

// Qt Test uses one test object throughout and calls init() and cleanup() around each row, so no
// row sees another's files. An assignment to dir_ builds the new folder before it destroys the old
// one; cleanup() empties dir_ first so that the two never overlap.
void TestPageStore::init() {
    dir_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(dir_->isValid());
}

void TestPageStore::cleanup() {
    dir_.reset();
}

void TestPageStore::pageFileNames() {
    for (int page = 1; page <= PageStore::kPageCount; ++page)
        QCOMPARE(PageStore::pageFileName(page), QStringLiteral("pvx%1.txt").arg(page));
    // Page numbers run from 1 to 5. A number outside that has an empty name, and a load or store
    // of it fails without leaving anything in the folder.
    QVERIFY(PageStore::pageFileName(0).isEmpty());
    QVERIFY(PageStore::pageFileName(6).isEmpty());
    QVERIFY(!PageStore().loadPage(6).ok());
    QVERIFY(!PageStore().savePage(0, PageRecord{}).ok());
    QCOMPARE(entries(), QStringList());
}

void TestPageStore::firstStartCreatesBlankFiles() {
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    QCOMPARE(entries(), (QStringList{u"pvx1.txt"_s, u"pvx2.txt"_s, u"pvx3.txt"_s, u"pvx4.txt"_s,
                                     u"pvx5.txt"_s}));
    for (int page = 1; page <= PageStore::kPageCount; ++page) {
        QCOMPARE(readBytes(PageStore::pageFileName(page)), crlf(18));
        const auto record = PageStore().loadPage(page);
        QVERIFY(record.ok());
        QCOMPARE(record.value(), PageRecord{});
    }
}

void TestPageStore::emptyFileBecomesBlank() {
    // A file of zero bytes is treated like a missing one and filled with the blank page, while a
    // single byte of content is enough to keep a file as it is.
    writeBytes(u"pvx3.txt"_s, {});
    QCOMPARE(messages(PageStore().ensurePageFiles()), QStringList());
    QCOMPARE(readBytes(u"pvx3.txt"_s), crlf(18));
}

void TestPageStore::nonEmptyFilesAreNotTouched() {
    // A one-byte file, a short page and bytes that are not code page 932: none of them can be
    // loaded, and none is repaired.
    const QByteArray contents[] = {"x", crlf(3), "\x80\x80", crlf(20) + "memo"};
    for (int page = 1; page <= 4; ++page)
        writeBytes(PageStore::pageFileName(page), contents[page - 1]);
    QVERIFY(QFile::setPermissions(u"pvx4.txt"_s, QFile::ReadOwner | QFile::ReadGroup));
    // Read back instead of comparing with the flags just set, since Qt also reports flags for the
    // current user that were not in the call.
    const auto readOnly = QFile::permissions(u"pvx4.txt"_s);

#ifdef Q_OS_LINUX
    // Immutable files cannot be opened for writing even by root: had the pass opened one so,
    // it would report a failure.
    bool immutable = true;
    // The call stands before the &&, so it is made for the later pages too after one has failed.
    for (int page = 1; page <= 4; ++page)
        immutable = setImmutable(PageStore::pageFileName(page), true) && immutable;
    const auto failures = PageStore().ensurePageFiles();
    // The flag is cleared before anything is checked. A failing QCOMPARE returns at once, and
    // files left immutable could not be deleted with the folder.
    for (int page = 1; page <= 4; ++page) setImmutable(PageStore::pageFileName(page), false);
    if (!immutable) qInfo("immutable files not supported here; checked contents only");
#else
    const auto failures = PageStore().ensurePageFiles();
#endif
    QCOMPARE(messages(failures), QStringList());
    for (int page = 1; page <= 4; ++page)
        QCOMPARE(readBytes(PageStore::pageFileName(page)), contents[page - 1]);
    QCOMPARE(QFile::permissions(u"pvx4.txt"_s), readOnly);
    QCOMPARE(readBytes(u"pvx5.txt"_s), crlf(18));
}

// Folders take the names of pages 2 and 4, so those two cannot be created. The pass has to report
// both in page order and still make pages 1, 3 and 5. The five entries at the end are three files
// and two folders.
void TestPageStore::startUpGoesOnPastFailures() {
    QVERIFY(QDir().mkdir(u"pvx2.txt"_s));
    QVERIFY(QDir().mkdir(u"pvx4.txt"_s));
    const auto failures = PageStore().ensurePageFiles();
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures[0].page, 2);
    QCOMPARE(failures[0].fileName, u"pvx2.txt"_s);
    QCOMPARE(failures[0].message(),
             about(2, "cannot be created: pvx2.txt is a folder, not a file"));
    QCOMPARE(failures[1].page, 4);
    for (int page : {1, 3, 5}) QCOMPARE(readBytes(PageStore::pageFileName(page)), crlf(18));
    QCOMPARE(entries().size(), 5);
}

void TestPageStore::saveThenLoad() {
    PageStore store;
    QCOMPARE(messages(store.ensurePageFiles()), QStringList());
    QCOMPARE(messageOf(store.savePage(2, sampleRecord())), QString());
    const auto record = store.loadPage(2);
    QVERIFY(record.ok());
    QCOMPARE(record.value(), sampleRecord());
    QCOMPARE(readBytes(u"pvx2.txt"_s), QByteArray(" first \r\n") + crlf(9) +
                                           "\x95\x5C\x8E\xA6\r\n" + crlf(3) +
                                           "memo 1\r\n\r\nmemo 3\r\n");
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(18));
}

void TestPageStore::saveReplacesWholeFile() {
    writeBytes(u"pvx1.txt"_s, crlf(14) + QByteArray(4096, 'm') + "\r\n");
    QCOMPARE(messageOf(PageStore().savePage(1, PageRecord{})), QString());
    // None of the 4096 old memo bytes may be left behind the shorter page. A store writes 15 lines
    // for an empty record, not the 18 of the blank page.
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(15));
    // A deleted page file is made again by a store.
    QVERIFY(QFile::remove(u"pvx1.txt"_s));
    QCOMPARE(messageOf(PageStore().savePage(1, PageRecord{})), QString());
    QCOMPARE(readBytes(u"pvx1.txt"_s), crlf(15));
}

void TestPageStore::loadFailures_data() {
    QTest::addColumn<Broken>("setup");
    QTest::addColumn<QString>("reason");

    QTest::newRow("deleted") << Broken::Missing << u"the file does not exist"_s;
    QTest::newRow("folder") << Broken::Folder << u"pvx3.txt is a folder, not a file"_s;
    QTest::newRow("emptied") << Broken::Empty
                             << u"the file has 0 lines; a page needs at least 15"_s;
    QTest::newRow("12 lines") << Broken::Short
                              << u"the file has 12 lines; a page needs at least 15"_s;
    QTest::newRow("neither code page 932 nor UTF-8")
        << Broken::NotCodePage932
        << u"the file is neither code page 932 nor UTF-8: line 2 holds bytes that are not code "
           "page 932 (0xFD); line 2 holds bytes that are not UTF-8 (0xFD)"_s;
}

void TestPageStore::loadFailures() {
    QFETCH(Broken, setup);
    QFETCH(QString, reason);
    switch (setup) {
        case Broken::Missing:
            break;
        case Broken::Folder:
            QVERIFY(QDir().mkdir(u"pvx3.txt"_s));
            break;
        case Broken::Empty:
            writeBytes(u"pvx3.txt"_s, {});
            break;
        case Broken::Short:
            writeBytes(u"pvx3.txt"_s, crlf(12));
            break;
        case Broken::NotCodePage932:
            writeBytes(u"pvx3.txt"_s, QByteArray("\r\n\xFD\r\n") + crlf(14));
            break;
    }

    const auto record = PageStore().loadPage(3);
    QVERIFY(!record.ok());
    QCOMPARE(record.error().page, 3);
    QCOMPARE(record.error().fileName, u"pvx3.txt"_s);
    QCOMPARE(record.error().message(), about(3, "cannot be read: ") + reason);
    // Only a name that holds nothing is told apart, for the caller's hint.
    QCOMPARE(record.error().kind,
             setup == Broken::Missing ? PageError::Kind::Missing : PageError::Kind::Failed);
    // Reading never creates or repairs a file.
    if (setup == Broken::Missing) QVERIFY(!QFile::exists(u"pvx3.txt"_s));
}

namespace {

// Gets the bytes of a text by storing it as entry 1 and cutting off the 15 line ends after it, 30
// bytes. One kanji gives 32 bytes, of which 2 remain. The text must hold no line break. If the
// write fails, the marker text comes back, which the size checks of the caller then catch.
QByteArray cp932(const QString& text) {
    PageRecord record;
    record.entry(1) = text;
    const auto bytes = PageFormat::writePage(record);
    return bytes ? bytes.value().chopped(2 * kPageFieldCount) : QByteArray("<not code page 932>");
}

}  // namespace

void TestPageStore::lineLengthLimit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");  // empty: the page loads

    const int limit = kMaxLineLength;
    // Puts the line at row k of a page of 15 lines. For k = 7 there are 6 empty lines before it
    // and 9 line ends after it, the first of which closes the line itself.
    const auto row = [](int k, const QByteArray& line) {
        return crlf(k - 1) + line + crlf(kPageFieldCount - k + 1);
    };
    const auto memo = [](const QList<QByteArray>& lines) {
        QByteArray bytes = crlf(kMemoEntry - 1);
        for (const QByteArray& line : lines) bytes += line + "\r\n";
        return bytes;
    };
    const auto boxRefused = [limit](int k, int length) {
        return u"row %1 holds %2 characters (line %1 of the file), and a line box holds at most "
               "%3; shorten the line in a text editor, then choose the page again"_s.arg(k)
                   .arg(length)
                   .arg(limit);
    };
    const auto memoRefused = [limit](int memoLine, int length) {
        return u"the memo holds %1 characters in its line %2 (line %3 of the file), and a memo "
               "line holds at most %4; break the line in two or more in a text editor, then "
               "choose the page again"_s.arg(length)
                   .arg(memoLine)
                   .arg(14 + memoLine)
                   .arg(limit);
    };
    // Kanji and full-width kana take two bytes of code page 932 and half-width kana one, but
    // each is one character: the limit counts characters as read, not bytes.
    const QByteArray kanji = cp932(u"漢"_s);
    const QByteArray halfKana = cp932(u"ｱ"_s);
    QCOMPARE(kanji.size(), 2);
    QCOMPARE(halfKana.size(), 1);

    QTest::newRow("ASCII at the limit") << row(1, QByteArray(limit, 'a')) << QString();
    QTest::newRow("ASCII one over")
        << row(1, QByteArray(limit + 1, 'a')) << boxRefused(1, limit + 1);
    QTest::newRow("kanji at the limit: 2,000 bytes") << row(14, kanji.repeated(limit)) << QString();
    QTest::newRow("kanji one over")
        << row(14, kanji.repeated(limit + 1)) << boxRefused(14, limit + 1);
    // Five hundred pairs and one more half-width kana are 1001 characters in 1501 bytes, so a
    // limit on bytes would already have refused far shorter lines.
    QTest::newRow("half-width kana and kanji one over")
        << row(7, (halfKana + kanji).repeated(limit / 2) + halfKana) << boxRefused(7, limit + 1);
    // The full-width tilde's bytes are not code page 932, so the page reads as UTF-8.
    QTest::newRow("UTF-8 full-width tildes at the limit: 3,000 bytes")
        << row(2, u"～"_s.repeated(limit).toUtf8()) << QString();
    QTest::newRow("UTF-8 full-width tildes one over")
        << row(2, u"～"_s.repeated(limit + 1).toUtf8()) << boxRefused(2, limit + 1);
    // The limit holds per line. Three hundred full lines, 600,000 bytes without the line ends,
    // still load.
    QTest::newRow("memo: many lines at the limit, no total")
        << memo(QList<QByteArray>(300, kanji.repeated(limit))) << QString();
    QTest::newRow("memo: its first line one over")
        << memo({QByteArray(limit + 1, 'm'), "b"}) << memoRefused(1, limit + 1);
    QTest::newRow("memo: its third line over, after an empty one")
        << memo({"a", "", kanji.repeated(limit + 5), "d"}) << memoRefused(3, limit + 5);
    // Memo lines are told apart by the line ends of the file, here LF, and the last one counts
    // although nothing ends it.
    QTest::newRow("memo: its last line over, lone LF breaks")
        << crlf(kMemoEntry - 1) + "a\nb\n" + QByteArray(limit + 1, 'z')
        << memoRefused(3, limit + 1);
}

void TestPageStore::lineLengthLimit() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeBytes(u"pvx2.txt"_s, bytes);
    const auto record = PageStore().loadPage(2);
    // An empty string stands for success on both sides, so one comparison covers the rows that
    // load and those that are refused, message included.
    QCOMPARE(record ? QString() : record.error().message(),
             reason.isEmpty() ? QString() : about(2, "cannot be read: ") + reason);
    if (record) {
        // Loaded whole: what is shown stores back to the same bytes.
        QCOMPARE(messageOf(PageStore().savePage(2, record.value())), QString());
        QCOMPARE(PageStore().loadPage(2).value(), record.value());
    }
    QVERIFY(QFile::exists(u"pvx2.txt"_s));
    if (!record) QCOMPARE(readBytes(u"pvx2.txt"_s), bytes);
}

void TestPageStore::failedSaveLeavesFile_data() {
    QTest::addColumn<PageRecord>("record");
    QTest::addColumn<QString>("message");

    // The four records start from one that can be stored and break a single rule each, so the
    // message can have only that cause.
    PageRecord emoji = sampleRecord();
    emoji.entry(4) = u"\U0001F600"_s;
    QTest::newRow("unmappable character")
        << emoji << u"row 4 holds \"\U0001F600\" (U+1F600), which code page 932 cannot hold"_s;
    PageRecord lineBreak = sampleRecord();
    lineBreak.entry(2) = u"a\nb"_s;
    QTest::newRow("line break in a line box")
        << lineBreak << u"row 2 is a one-line box but holds a line break"_s;
    PageRecord longBox = sampleRecord();
    longBox.entry(9) = QString(kMaxLineLength + 1, u'x');
    QTest::newRow("line box over the line limit")
        << longBox
        << u"row 9 holds 1001 characters, and a line box holds at most 1000; shorten it, then "
           "store again"_s;
    // Two memo lines within the limit joined into one over it.
    PageRecord longMemo = sampleRecord();
    longMemo.entry(kMemoEntry) = u"a\r\n"_s + QString(kMaxLineLength * 2, u'm') + u"\r\nc"_s;
    QTest::newRow("memo line over the line limit")
        << longMemo
        << u"the memo holds 2000 characters in its line 2, and a memo line holds at most 1000; "
           "break the line in two or more, then store again"_s;
}

void TestPageStore::failedSaveLeavesFile() {
    QFETCH(PageRecord, record);
    QFETCH(QString, message);
    const QByteArray old = crlf(14) + "old memo\r\n";
    writeBytes(u"pvx1.txt"_s, old);
    const PageResult<void> stored = PageStore().savePage(1, record);
    QVERIFY(!stored.ok());
    QCOMPARE(stored.error().message(), about(1, "cannot be stored: ") + message);
    QCOMPARE(readBytes(u"pvx1.txt"_s), old);
    // The old page must be the only entry left, which also rules out a half-written file beside
    // it.
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
}

// memoBytes sets the size of the memo, and limit the largest file the process may write. A limit
// of -1 sets none and picks the other case, in which a folder stands at the page's path.
void TestPageStore::saveFailsPartWay_data() {
    QTest::addColumn<int>("memoBytes");
    QTest::addColumn<int>("limit");

    // A large page fails inside write(); a small one stays buffered and fails at the flush.
    QTest::newRow("fails while writing") << 256 * 1024 << 64 * 1024;
    QTest::newRow("fails at the flush") << 200 << 100;
    QTest::newRow("page path is a folder") << 10 << -1;
}

void TestPageStore::saveFailsPartWay() {
    QFETCH(int, memoBytes);
    QFETCH(int, limit);
    PageRecord record;
    // The memo's lines have to be within the line limit. Otherwise the store would be refused for
    // their length and never reach the write that is to fail.
    record.entry(kMemoEntry) = longMemo(memoBytes);

    PageResult<void> stored;
    QByteArray old = crlf(18);
    if (limit < 0) {
        QVERIFY(QDir().mkdir(u"pvx1.txt"_s));
        stored = PageStore().savePage(1, record);
        // The folder has to survive the failed store, and nothing may have been put inside it.
        QVERIFY(QFileInfo(u"pvx1.txt"_s).isDir());
        QVERIFY(QDir(u"pvx1.txt"_s).isEmpty());
    } else {
#ifdef Q_OS_LINUX
        writeBytes(u"pvx1.txt"_s, old);
        {
            // The inner block lifts the limit as soon as the store returns, so the checks after it
            // run under normal conditions. The result lives outside the block for that reason.
            FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
            QVERIFY(sizeLimit.active());
            stored = PageStore().savePage(1, record);
        }
        QCOMPARE(readBytes(u"pvx1.txt"_s), old);
#else
        QSKIP("needs a file size limit");
#endif
    }
    QVERIFY(!stored.ok());
    // Only the start is compared, as the rest depends on the cause and on the system's own
    // wording.
    QVERIFY2(stored.error().message().startsWith(about(1, "cannot be stored: ")),
             qPrintable(stored.error().message()));
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
}

void TestPageStore::saveKeepsPermissions() {
    writeBytes(u"pvx1.txt"_s, crlf(18));
    QVERIFY(QFile::setPermissions(u"pvx1.txt"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // The mode differs from what a new file would usually get: the group may read and others may
    // not. A store that puts a new file in place of the old one has to carry the mode over.
    const auto permissions = QFile::permissions(u"pvx1.txt"_s);
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QCOMPARE(QFile::permissions(u"pvx1.txt"_s), permissions);
}

void TestPageStore::saveKeepsSymbolicLink() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a symbolic link");
#endif
    QVERIFY(QDir().mkdir(u"shared"_s));
    writeBytes(u"shared/page.txt"_s, crlf(18));
    // The link's target is relative to the working folder, where the link stands. A store that
    // renamed a new file onto pvx1.txt would replace the link and leave shared/page.txt old, so
    // both are checked below.
    QVERIFY(QFile::link(u"shared/page.txt"_s, u"pvx1.txt"_s));
    QCOMPARE(messageOf(PageStore().savePage(1, sampleRecord())), QString());
    QVERIFY(QFileInfo(u"pvx1.txt"_s).isSymLink());
    QCOMPARE(PageStore().loadPage(1).value(), sampleRecord());
    QCOMPARE(readBytes(u"shared/page.txt"_s), PageFormat::writePage(sampleRecord()).value());
    // Nothing but the page may remain in the target's folder, hidden files included, since a store
    // through the link may work there.
    QCOMPARE(QDir(u"shared"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"page.txt"_s});
}

void TestPageStore::stampTellsOutsideChanges_data() {
    QTest::addColumn<OutsideChange>("change");
    QTest::addColumn<QString>("reason");  // empty: the store goes ahead

    QTest::newRow("unchanged") << OutsideChange::None << QString();
    QTest::newRow("missing, still missing") << OutsideChange::StartMissing << QString();
    QTest::newRow("rewritten, same size")
        << OutsideChange::SameSize
        << u"another program changed the file since this window last read or stored it"_s;
    // As `rsync -t` or `touch -r` leave it, or a write in the clock tick of the load: only the
    // bytes tell.
    QTest::newRow("rewritten, same size and time")
        << OutsideChange::SameSizeAndTime
        << u"another program changed the file since this window last read or stored it"_s;
    QTest::newRow("rewritten, longer")
        << OutsideChange::Longer
        << u"another program changed the file since this window last read or stored it"_s;
    QTest::newRow("replaced by rename")
        << OutsideChange::RenamedOver
        << u"another program changed the file since this window last read or stored it"_s;
    QTest::newRow("deleted")
        << OutsideChange::Deleted
        << u"another program deleted the file since this window last read or stored it"_s;
    QTest::newRow("created while missing")
        << OutsideChange::Created
        << u"another program created the file since this window last read or stored it"_s;
}

// Takes a stamp by loading, changes the file behind the store's back, then stores with that stamp.
// A row with an empty reason must go through; the others must be refused with kind ChangedOnDisk
// and leave the outside version alone. At the end a store without a stamp goes through in the
// refused rows too.
void TestPageStore::stampTellsOutsideChanges() {
    QFETCH(OutsideChange, change);
    QFETCH(QString, reason);
    PageStore store;
    PageStamp loaded;
    const QByteArray original = PageFormat::writePage(sampleRecord()).value();
    if (change == OutsideChange::StartMissing || change == OutsideChange::Created) {
        // Loading a missing page fails but still leaves a usable stamp: the default one, which
        // stands for no file.
        QVERIFY(!store.loadPage(2, &loaded).ok());
        QCOMPARE(loaded, PageStamp{});
    } else {
        writeBytes(u"pvx2.txt"_s, original);
        QVERIFY(store.loadPage(2, &loaded).ok());
        QVERIFY(loaded.exists);
        QCOMPARE(loaded.size, original.size());
        QCOMPARE(loaded.sha256.size(), 32);
    }

    QByteArray outside = original;
    if (change == OutsideChange::SameSize || change == OutsideChange::SameSizeAndTime) {
        // One digit replaces another, so the size stays equal and cannot give the change away.
        outside.replace("memo 3", "memo 4");
        writeBytes(u"pvx2.txt"_s, outside);
    }
    if (change == OutsideChange::SameSizeAndTime) {
#ifdef Q_OS_LINUX
        // UTIME_OMIT leaves the access time alone; the second element sets the modification time.
        // The nanosecond count is split into seconds and a rest: 1,500,000,000 becomes 1 s and
        // 500,000,000 ns.
        const timespec times[2] = {
            {0, UTIME_OMIT},
            {time_t(loaded.modifiedNs / 1'000'000'000), long(loaded.modifiedNs % 1'000'000'000)}};
        QCOMPARE(::utimensat(AT_FDCWD, "pvx2.txt", times, 0), 0);
        PageStamp after;
        // Without this check the row could pass merely because the time differed, and would say
        // nothing about the bytes.
        QVERIFY(store.loadPage(2, &after).ok());
        QCOMPARE(after.modifiedNs, loaded.modifiedNs);
#else
        QSKIP("sets the time to the nanosecond");
#endif
    } else if (change == OutsideChange::Longer || change == OutsideChange::Created) {
        outside += "more\r\n";
        writeBytes(u"pvx2.txt"_s, outside);
    } else if (change == OutsideChange::RenamedOver) {
        // Same bytes, another file: an editor that saves by renaming a copy into place.
        writeBytes(u"other.txt"_s, outside);
        // QFile::rename() does not overwrite, so the old page has to go first. The new file has
        // the same bytes, yet the store must refuse, so a comparison of contents alone would not
        // be enough.
        QVERIFY(QFile::remove(u"pvx2.txt"_s));
        QVERIFY(QFile::rename(u"other.txt"_s, u"pvx2.txt"_s));
    } else if (change == OutsideChange::Deleted) {
        QVERIFY(QFile::remove(u"pvx2.txt"_s));
    }

    PageRecord mine;
    mine.entry(3) = u"mine"_s;
    PageStamp written;
    // The first stamp is what the file is expected to be, and the second receives what the store
    // wrote. On a refusal the second stays at its default value.
    const PageResult<void> stored = store.savePage(2, mine, &loaded, &written);
    if (reason.isEmpty()) {
        QCOMPARE(messageOf(stored), QString());
        PageStamp reloaded;
        QCOMPARE(store.loadPage(2, &reloaded).value(), mine);
        // The stamp given by the store must equal the one a fresh load gives, or the next store
        // would take the program's own write for an outside change.
        QCOMPARE(written, reloaded);
        // The stamp of a store is good for the next one.
        QCOMPARE(messageOf(store.savePage(2, sampleRecord(), &written)), QString());
        return;
    }
    QVERIFY(!stored.ok());
    QCOMPARE(stored.error().kind, PageError::Kind::ChangedOnDisk);
    QCOMPARE(stored.error().message(), about(2, "cannot be stored: ") + reason);
    QCOMPARE(written, PageStamp{});
    if (change == OutsideChange::Deleted)
        QVERIFY(!QFile::exists(u"pvx2.txt"_s));
    else
        QCOMPARE(readBytes(u"pvx2.txt"_s), outside);
    // The one-name list is cut to length 0 when the page was deleted, as the refused store must
    // not have made it again.
    QCOMPARE(entries(),
             QStringList{u"pvx2.txt"_s}.mid(0, change == OutsideChange::Deleted ? 0 : 1));
    // Without a stamp the store overwrites, as the user may choose to.
    QCOMPARE(messageOf(store.savePage(2, mine)), QString());
    QCOMPARE(store.loadPage(2).value(), mine);
}

void TestPageStore::pagesStayInTheirFolder_data() {
    QTest::addColumn<QByteArray>("name");  // the folder's name as the system holds it
    QTest::newRow("plain") << QByteArray("pages");
    QTest::newRow("Japanese") << u"ページ"_s.toUtf8();
#ifndef Q_OS_WIN
    QTest::newRow("not UTF-8") << QByteArray("bad\xFFname");
#endif
}

// The store works in its folder by the folder's full path, whatever the working folder is then,
// and names that folder in its messages; a name need not be valid UTF-8.
void TestPageStore::pagesStayInTheirFolder() {
    QFETCH(QByteArray, name);
#ifdef Q_OS_WIN
    const Platform::NativePath given = QString::fromUtf8(name);
    const QString decoded = given;
    QVERIFY(QDir().mkdir(given));
#else
    const Platform::NativePath given = name;
    // The decoded name serves only for comparing messages. A byte such as 0xFF may not survive the
    // way through QString and back, so the folder is made from the raw bytes with the system's own
    // call.
    const QString decoded = QFile::decodeName(name);
    QCOMPARE(::mkdir(given.constData(), 0700), 0);
#endif
    const auto folder = Platform::openFolder(given);
    QVERIFY(folder.ok());
    const auto page = [&](int n) {
        return Platform::pathIn(folder.value(), PageStore::pageFileName(n));
    };
#ifndef Q_OS_WIN
    // QTemporaryDir cannot remove what it cannot name.
    const auto removeFolder = qScopeGuard([&] {
        // rmdir() removes only an empty folder, so the pages go first. The guard stands before the
        // checks, so it also runs when one of them fails and returns early.
        for (int n = 1; n <= PageStore::kPageCount; ++n) ::unlink(page(n).constData());
        ::rmdir(folder.value().constData());
    });
#endif
    const PageStore store(folder.value());
    QCOMPARE(store.folder(), folder.value());
    QVERIFY(QDir().mkdir(u"elsewhere"_s));
    // The working folder moves after the store was made. Had the store kept a relative path, the
    // calls below would work in elsewhere, which must be empty when entries() lists it.
    QVERIFY(QDir::setCurrent(u"elsewhere"_s));

    QCOMPARE(messages(store.ensurePageFiles()), QStringList());
    QCOMPARE(messageOf(store.savePage(5, sampleRecord())), QString());
    QCOMPARE(store.loadPage(5).value(), sampleRecord());
    for (int n = 1; n <= PageStore::kPageCount; ++n)
        QCOMPARE(Platform::lookUp(page(n)).value().kind, FileKind::Regular);
    QCOMPARE(entries(), QStringList());  // nothing in the working folder

    const QString shown = QDir(dir_->path()).filePath(decoded);
    QCOMPARE(store.folderState().path, QDir::toNativeSeparators(shown));
#ifdef Q_OS_WIN
    QVERIFY(QFile::remove(page(2)));
#else
    QCOMPARE(::unlink(page(2).constData()), 0);
#endif
    QCOMPARE(store.loadPage(2).error().message(),
             about(2, "cannot be read: the file does not exist", shown));
}

void TestPageStore::noFileStaysOpen() {
#ifdef Q_OS_LINUX
    PageStore store;
    QCOMPARE(messages(store.ensurePageFiles()), QStringList());
    QCOMPARE(messageOf(store.savePage(1, sampleRecord())), QString());
    QVERIFY(store.loadPage(1).ok());
    // A refused store and a page number out of range come after the successful calls, so the early
    // ways out are tested for files left open as well.
    QVERIFY(!store.savePage(2, PageRecord{{u"\U0001F600"_s}}).ok());
    QVERIFY(!store.loadPage(6).ok());
    // The process has other files open, such as its output, so only names below the temporary
    // folder count.
    const QStringList open = openFiles().filter(dir_->path());
    QVERIFY2(open.isEmpty(), qPrintable(open.join(u", ")));
#else
    QSKIP("needs /proc");
#endif
}

QTEST_GUILESS_MAIN(TestPageStore)
#include "tst_pagestore.moc"
