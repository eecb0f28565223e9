// A store while another program holds the page file: Windows' answers at the rename are given
// by the test, so the waits, the check before each try and the message for each cause are seen
// on every system, with real files in a temporary folder.
#include "NativeFile.h"
#include "PageFiles.h"
#include "PageFormat.h"
#include "PageStore.h"
#include "TemporaryWorkingFolder.h"
#include "WindowsErrors.h"

#include <QTest>

#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace WindowsErrors = Platform::WindowsErrors;

namespace {

// Cannot be mistaken for a count of failures, which is 0 or more.
constexpr int kAlways = -1;
const QByteArray kOld = crlf(18);

// What the system is made to answer, and what the stand-in saw.
struct Answers {
    WindowsErrors::Code code = WindowsErrors::SharingViolation;
    WindowsErrors::Seen seen;
    QString syncFolder;
    int failures = 0;  // tries answered with the error; kAlways for every one
    int tries = 0;
    QList<int> waits;
};

// Puts the stand-in in place for the life of the object.
class HeldRename {
public:
    // Keeps a reference to the answers, so they must outlive this object. The first function is
    // asked at each try and the second takes the place of the waiting between tries.
    explicit HeldRename(Answers& answers) {
        Platform::Native::setRenameStandIn(
            {[&answers](int attempt) -> std::optional<Platform::SystemError> {
                 ++answers.tries;
                 // Attempts count from 0. With failures at 2, attempts 0 and 1 get the error and
                 // attempt 2 gets nullopt, which lets the real rename go ahead: 3 tries in all.
                 if (answers.failures != kAlways && attempt >= answers.failures)
                     return std::nullopt;
                 auto error =
                     WindowsErrors::error(answers.code, u"the system's words"_s, answers.seen);
                 error.syncFolder = answers.syncFolder;
                 // The waits are only written down, so a row that waits 1470 ms on paper takes no
                 // such time.
                 return error;
             },
             [&answers](int ms) { answers.waits << ms; }});
    }
    ~HeldRename() { Platform::Native::setRenameStandIn({}); }
    HeldRename(const HeldRename&) = delete;
    HeldRename& operator=(const HeldRename&) = delete;
};

int total(const QList<int>& waits) {
    return std::accumulate(waits.begin(), waits.end(), 0);
}

}  // namespace

// Each test runs the store on real files and decides only what the rename answers.
class TestHeldPageFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void changedWhileHeld();

private:
    std::unique_ptr<TemporaryWorkingFolder> dir_;
};

void TestHeldPageFile::init() {
    dir_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(dir_->isValid());
}

void TestHeldPageFile::cleanup() {
    // Runs after every row, also after a failed one, so the folder is gone before the next begins.
    dir_.reset();
}

void TestHeldPageFile::answers_data() {
    // A plain number and not the enum, because one row uses a code that has no name here.
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("heldOpen");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("syncFolder");
    QTest::addColumn<int>("failures");
    // One more than failures when the store succeeds, and 8 at most.
    QTest::addColumn<int>("tries");
    // The totals show the steps: 20 ms after one failure, 70 after two and 170 after three, so the
    // waits begin with 20, 50 and 100. Seven waits make 1470.
    QTest::addColumn<int>("waited");      // ms in all
    QTest::addColumn<QString>("reason");  // empty: stored

    const QString inUse =
        u"the file is in use or locked by another program; close it there and try again"_s;
    const QString offline =
        u"; start the program that syncs that folder or connect to the internet, and try again"_s;
    const QString oneDrive = u"C:\\Users\\葉子\\OneDrive"_s;
    using namespace WindowsErrors;
    // Held for a moment: stored once it lets go.
    QTest::newRow("sharing violation twice")
        << uint(SharingViolation) << false << false << QString() << 2 << 3 << 70 << QString();
    QTest::newRow("lock violation once")
        << uint(LockViolation) << false << false << QString() << 1 << 2 << 20 << QString();
    QTest::newRow("access denied while held, 3 times")
        << uint(AccessDenied) << true << false << QString() << 3 << 4 << 170 << QString();
    // Access denied has several causes. Even when no holder is seen it is tried again, since the
    // holder may have let go between the error and the look.
    QTest::newRow("access denied, let go before it was looked for")
        << uint(AccessDenied) << false << false << QString() << 1 << 2 << 20 << QString();
    // Seven failures use up all seven waits, and the eighth try is the last one there is.
    QTest::newRow("mapped by another program until the last try")
        << uint(UserMappedFile) << false << false << QString() << 7 << 8 << 1470 << QString();
    QTest::newRow("online-only file in use once")
        << uint(CloudFileInUse) << false << false << QString() << 1 << 2 << 20 << QString();
    // Held for good: tried for 1.47 s, then named truthfully.
    QTest::newRow("sharing violation throughout")
        << uint(SharingViolation) << false << false << QString() << kAlways << 8 << 1470 << inUse;
    QTest::newRow("access denied while held throughout")
        << uint(AccessDenied) << true << false << QString() << kAlways << 8 << 1470 << inUse;
    // The same code and the same waits as the row above; only what was seen differs, and that
    // alone decides between the two messages.
    QTest::newRow("access denied, no one holds it")
        << uint(AccessDenied) << false << false << QString() << kAlways << 8 << 1470
        << u"permission denied; the file or its folder does not allow it"_s;
    // Refusals that do not pass: named at once.
    QTest::newRow("read-only attribute")
        << uint(AccessDenied) << false << true << QString() << kAlways << 1 << 0
        << u"the file is read-only; to allow changes, clear \"Read-only\" in the file's "
           "Properties (right-click it in Explorer) and try again"_s;
    // The folder's name is filled into the first part only; the advice is added after it.
    QTest::newRow("sync provider not running")
        << uint(CloudFileProviderNotRunning) << false << false << oneDrive << kAlways << 1 << 0
        << u"the file is kept online only, in the synced folder %1, and cannot be downloaded "
           "now (the system's words)"_s.arg(oneDrive) +
               offline;
    // Without a known folder, both the statement and the advice do without its name.
    QTest::newRow("offline, sync folder unknown")
        << uint(CloudFileNetworkUnavailable) << false << false << QString() << kAlways << 1 << 0
        << u"the file is kept online only and cannot be downloaded now (the system's words); "
           "start the sync program or connect to the internet, and try again"_s;
    QTest::newRow("disk full") << uint(DiskFull) << false << false << QString() << kAlways << 1 << 0
                               << u"there is no space left on the disk; make room and try again"_s;
    // A code with no case of its own falls back to a general sentence that passes the system's
    // words on.
    QTest::newRow("device error") << 1117u << false << false << QString() << kAlways << 1 << 0
                                  << u"the system reports an error (the system's words)"_s;
}

void TestHeldPageFile::answers() {
    QFETCH(uint, code);
    QFETCH(bool, heldOpen);
    QFETCH(bool, readOnly);
    QFETCH(QString, syncFolder);
    QFETCH(int, failures);
    QFETCH(int, tries);
    QFETCH(int, waited);
    QFETCH(QString, reason);

    writeBytes(u"pvx1.txt"_s, kOld);
    PageStore store;
    PageStamp stamp;
    // The stamp taken here is what savePage compares the file with. Nothing changes the file in
    // this test, so that check passes before each try.
    QVERIFY(store.loadPage(1, &stamp).ok());
    Answers answers;
    answers.code = WindowsErrors::Code(code);
    answers.seen = {.renaming = true, .readOnly = readOnly, .heldOpen = heldOpen};
    answers.syncFolder = syncFolder;
    answers.failures = failures;
    PageStamp written;
    PageResult<void> stored;
    {
        HeldRename held(answers);
        stored = store.savePage(1, sampleRecord(), &stamp, &written);
    }

    QCOMPARE(answers.tries, tries);
    QCOMPARE(total(answers.waits), waited);
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});  // no new file left behind
    if (reason.isEmpty()) {
        QCOMPARE(messageOf(stored), QString());
        QCOMPARE(readBytes(u"pvx1.txt"_s), PageFormat::writePage(sampleRecord()).value());
        // The stamp is the new file's: the next store is not taken for another program's.
        QCOMPARE(messageOf(store.savePage(1, PageRecord{}, &written)), QString());
    } else {
        QCOMPARE(messageOf(stored), about(1, "cannot be stored: ") + reason);
        // Being held is a failure of another kind than a change by another program, which
        // changedWhileHeld covers.
        QCOMPARE(stored.error().kind, PageError::Kind::Failed);
        // A store that fails leaves the old page whole, byte for byte.
        QCOMPARE(readBytes(u"pvx1.txt"_s), kOld);
    }
}

// What another program writes while it holds the file is not stored over: the check is asked
// again before the next try.
void TestHeldPageFile::changedWhileHeld() {
    writeBytes(u"pvx1.txt"_s, kOld);
    PageStore store;
    PageStamp stamp;
    QVERIFY(store.loadPage(1, &stamp).ok());
    const QByteArray theirs = crlf(20);
    int tries = 0;
    // Set directly and not through HeldRename, since this answer must also write to the file. It
    // refers to local variables and so must be taken out before the function ends.
    Platform::Native::setRenameStandIn({[&](int) -> std::optional<Platform::SystemError> {
                                            ++tries;
                                            writeBytes(u"pvx1.txt"_s, theirs);
                                            return WindowsErrors::error(
                                                WindowsErrors::SharingViolation, u"held"_s);
                                        },
                                        [](int) {}});
    const PageResult<void> stored = store.savePage(1, sampleRecord(), &stamp);
    Platform::Native::setRenameStandIn({});

    // After the first refusal the file no longer matches the stamp, so no second try is made.
    // Without the repeated check there would be more tries, and a later one that got through would
    // replace the other program's text.
    QCOMPARE(tries, 1);
    QVERIFY(!stored.ok());
    QCOMPARE(stored.error().kind, PageError::Kind::ChangedOnDisk);
    QCOMPARE(stored.error().message(),
             about(1, "cannot be stored: ") +
                 u"another program changed the file since this window last read or stored it"_s);
    QCOMPARE(readBytes(u"pvx1.txt"_s), theirs);
    QCOMPARE(entries(), QStringList{u"pvx1.txt"_s});
}

QTEST_GUILESS_MAIN(TestHeldPageFile)
#include "tst_heldpagefile.moc"
