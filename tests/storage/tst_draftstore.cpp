/*
 * Checks how drafts of a page are kept on disk and offered again after the window that wrote them
 * has ended. Each test works on real files in a fresh temporary folder: one store writes and is
 * destroyed, which gives up its lock, and a later store for the same drafts folder searches for
 * what was left. What the search returns carries either a draft that reads back equal or a message
 * about a file that was set aside. The order matters throughout, since a file whose store is still
 * alive is not offered.
 */
#include "DraftStore.h"
#include "PageFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Every kind of text a box can hold: Japanese, code page 932's own characters, a memo with
// empty lines, characters beyond the BMP, quotes and backslashes for JSON to escape; and a stamp
// whose numbers are beyond what JSON's numbers hold.
Draft sampleDraft(const Platform::NativePath& folder) {
    // The record starts empty here and is filled through entry() below, whose numbers count from
    // 1. The number 9'007'199'254'740'993 is 2^53 + 1, the first whole number a double cannot
    // hold, so a stamp passed through a JSON double would come back one less and the comparisons
    // with this draft would fail.
    Draft draft{folder,
                2,
                QDateTime(QDate(2026, 12, 18), QTime(3, 12, 45, 678), Qt::UTC),
                {},
                PageStamp{true,
                          1234,
                          1'766'027'565'123'456'789,
                          9'007'199'254'740'993,
                          64770,
                          QByteArray(32, '\x5a'),
                          {},
                          true}};
    draft.record.entry(1) = u"日本語 ｶﾀｶﾅ ①"_s;
    draft.record.entry(2) = u" lead and trail "_s;
    draft.record.entry(7) = u"\"quoted\" \\ back\tslash 😀"_s;
    draft.record.entry(15) = u"memo 1\r\n\r\nmemo 3\r\n"_s;
    return draft;
}

// Shortens the calls below; the result is a byte string on POSIX, which
// foldersDifferingInBytesThatAreNoText relies on.
Platform::NativePath native(const QString& path) {
    return Platform::nativePath(path);
}

// What a window that ended left: written by a store that is gone.
QString leftBehind(const QString& folder, const Draft& draft) {
    // The store lives only as long as this call. Its destruction on return releases the lock, and
    // without that findLeftBehind would pass the file over. The path is asked of this same store,
    // because another store would give a different one.
    const DraftStore window(folder);
    const auto written = window.write(draft);
    // QVERIFY cannot be used in a function that returns a value, so a failed write ends the whole
    // program here.
    if (!written.ok()) qFatal("not written: %s", qPrintable(written.error()));
    return window.pathFor(draft.folder);
}

// The permission bits, as POSIX writes them; 0600 and 0700 on Windows, where they are not kept.
int modeOf(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isDir() ? 0700 : 0600;
#else
    struct stat st {};
    // lstat looks at a link itself and not at what it points to. The -1 for a failed call equals
    // no mode, so a missing file fails the comparison.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // Drops the file type bits and keeps the permissions, so a folder reports 0700 and not 040700.
    return int(st.st_mode & 07777);
#endif
}

// The one file the first format kept for a folder.
QString firstFormatPath(const QString& drafts, const Platform::NativePath& folder) {
    // Builds the name the way the store must look for it: the cleaned path as UTF-8, hashed, with
    // the first 16 hex digits as the file name. The name depends on the folder alone, so the same
    // folder gives the same name in every run.
    QString text = QDir::cleanPath(Platform::pathText(folder));
#ifdef Q_OS_WIN
    // Folder names that differ only in case are to share one file on Windows, so the case is
    // folded before hashing.
    text = text.toCaseFolded();
#endif
    const QByteArray key = text.toUtf8();
    return drafts + u'/' +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16)) +
           u".json"_s;
}

}  // namespace

// Qt Test calls init() before each test function and each table row, so no test sees files of
// another. The functions ending in _data fill the tables and run before init().
class TestDraftStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void writeFindRemove();
    void leftBehindIsFoundAndDiscarded();
    void twoWindowsOnOneFolder();
    void refusedFileIsSetAsideWithAWord_data();
    void refusedFileIsSetAsideWithAWord();
    void setAsideNeverReplacesAnEarlierOne();
    void foldersDifferingInBytesThatAreNoText();
    void draftOfAnotherFolderIsNotOffered();
    void folderCaseFollowsTheSystem();
    void firstFormatDraftIsOffered();
    void storeWithoutFolderKeepsNothing();
    void unusableFolderIsSaidTruly_data();
    void unusableFolderIsSaidTruly();

private:
    // Replaced by init(), which also deletes the folder of the test before. It is null until the
    // first init().
    std::unique_ptr<QTemporaryDir> dir_;
    // Two levels below the temporary folder, neither of them made beforehand, so a plain write
    // shows that the store makes both. It needs dir_, so the _data functions must not call it.
    QString drafts() const { return dir_->path() + u"/data/drafts"_s; }
    // Only named, never made: the store keeps its files elsewhere. The same in every test, for
    // the tables made before a test's folder.
    static Platform::NativePath pages() { return native(QDir::tempPath() + u"/ページ"_s); }
};

void TestDraftStore::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestDraftStore::writeFindRemove() {
    // This store lives to the end of the test and keeps its lock all that time; the checks on the
    // number of files and on the second store below depend on that.
    const DraftStore window(drafts());
    const Draft draft = sampleDraft(pages());
    const auto written = window.write(draft);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const QString path = window.pathFor(pages());
    QCOMPARE(window.filesFor(pages()), QStringList{path});
    // The user's text is the user's alone.
    QCOMPARE(modeOf(drafts()), 0700);
    QCOMPARE(modeOf(path), 0600);
    // UTF-8 that names the page folder as it is, for a person who looks.
    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.contains(u"日本語 ｶﾀｶﾅ ①"_s.toUtf8()));
    QVERIFY(bytes.contains(Platform::pathText(pages()).toUtf8()));
    // Compares every part of the draft after a round trip through the file, milliseconds and stamp
    // included.
    QCOMPARE(DraftStore::readFile(path).value(), draft);

    // Written again: replaced whole, nothing left beside it, the mode kept.
    Draft shorter{pages(), 5, QDateTime::currentDateTimeUtc(), {}, PageStamp{}};
    // With one short row the new file is smaller than the first. Writing over the old bytes
    // without cutting the rest off would leave a tail that is no longer valid JSON.
    shorter.record.entry(3) = u"x"_s;
    QVERIFY(window.write(shorter).ok());
    QCOMPARE(DraftStore::readFile(path).value(), shorter);
    QCOMPARE(entries(drafts()).size(), 2);  // the file and the window's lock
    QCOMPARE(modeOf(path), 0600);

    // The window still runs: another start leaves its file alone.
    QCOMPARE(DraftStore(drafts()).findLeftBehind(pages()).size(), 0);
    QVERIFY(QFile::exists(path));

    // The store that wrote the file may remove it while still running; the folder then has no
    // draft of any window.
    window.remove(pages());
    QCOMPARE(window.filesFor(pages()), QStringList());
}

void TestDraftStore::leftBehindIsFoundAndDiscarded() {
    const Draft draft = sampleDraft(pages());
    const QString path = leftBehind(drafts(), draft);
    // The lock goes with the window that held it.
    QCOMPARE(entries(drafts()), QStringList{QFileInfo(path).fileName()});

    // Both this store and what it found stay alive through the next search, which must therefore
    // come back empty.
    const DraftStore next(drafts());
    QList<DraftStore::Found> found = next.findLeftBehind(pages());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].draft, draft);
    QCOMPARE(found[0].path, path);
    // An empty problem goes with a draft that could be read; refusedFileIsSetAsideWithAWord shows
    // the opposite case.
    QCOMPARE(found[0].problem, QString());
    // While offered here, a third start does not offer it too.
    QCOMPARE(DraftStore(drafts()).findLeftBehind(pages()).size(), 0);

    DraftStore::discard(found[0]);
    // Discarding leaves neither the draft nor a lock file behind.
    QCOMPARE(entries(drafts()), QStringList());
    QCOMPARE(next.findLeftBehind(pages()).size(), 0);
}

void TestDraftStore::twoWindowsOnOneFolder() {
    Draft first = sampleDraft(pages());
    Draft second = first;
    // A minute earlier, 03:11:45.678 against 03:12:45.678, so this draft is expected at the front
    // of the list although its variable is named second.
    second.time = first.time.addSecs(-60);
    second.record.entry(1) = u"the other window"_s;
    {
        // Both stores must be alive together to act as two open windows, and both must be gone
        // before the search after the block. The braces do both.
        const DraftStore a(drafts());
        const DraftStore b(drafts());
        QVERIFY(a.write(first).ok());
        QVERIFY(b.write(second).ok());
        QVERIFY(a.pathFor(pages()) != b.pathFor(pages()));
        // A store or Discard in one window leaves the other's file.
        a.remove(pages());
        // filesFor lists the files of every window for the folder, not just those of the store
        // that is asked, so the other window's file shows up here.
        QCOMPARE(a.filesFor(pages()), QStringList{b.pathFor(pages())});
        // A store can write again after remove(), and both files are then there to be found.
        QVERIFY(a.write(first).ok());
    }
    // Both are offered, the one kept first first.
    const QList<DraftStore::Found> found = DraftStore(drafts()).findLeftBehind(pages());
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].draft, second);
    QCOMPARE(found[1].draft, first);
}

void TestDraftStore::refusedFileIsSetAsideWithAWord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // encode() needs no file, which matters because no temporary folder is ready when the table is
    // filled.
    const QByteArray good = DraftStore::encode(sampleDraft(pages()));
    // The good file with one thing changed.
    const auto edited = [&good](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject object = QJsonDocument::fromJson(good).object();
        edit(object);
        return QJsonDocument(object).toJson();
    };
    // Replaces one value at the top level and leaves all the others good, so a refusal can only
    // come from that key.
    const auto set = [&](const char* key, const QJsonValue& value) {
        return edited([&](QJsonObject& object) { object[QLatin1String(key)] = value; });
    };
    // The index counts from 0 while the messages count from 1: index 4 is row 5, and index 14 is
    // the memo.
    const auto row = [&](int index, const QJsonValue& value) {
        return edited([&](QJsonObject& object) {
            QJsonArray rows = object[u"rows"_s].toArray();
            rows[index] = value;
            // toArray() returns a copy, so the changed array has to be put back into the object.
            object[u"rows"_s] = rows;
        });
    };
    const QString damaged = u"the file is damaged"_s;
    QTest::newRow("empty") << QByteArray() << damaged;
    // Half of the text has no closing brace, as after a write that broke off.
    QTest::newRow("cut short") << good.left(good.size() / 2) << damaged;
    QTest::newRow("not JSON") << QByteArray("page 2\r\nrows\r\n") << damaged;
    QTest::newRow("an array") << QByteArray("[1, 2]") << damaged;
    QTest::newRow("fourteen rows") << edited([](QJsonObject& object) {
        QJsonArray rows = object[u"rows"_s].toArray();
        rows.removeLast();
        object[u"rows"_s] = rows;
    }) << damaged;
    QTest::newRow("a row not text") << row(3, 7) << damaged;
    // With the next row this marks the ends of the range: page 5 is read back in writeFindRemove,
    // while 6 and 0 are refused.
    QTest::newRow("page 6") << set("page", 6) << damaged;
    QTest::newRow("page 0") << set("page", 0) << damaged;
    // Text is not converted, even when it spells a valid page number.
    QTest::newRow("page as text") << set("page", u"2"_s) << damaged;
    // This key holds the number of the format. Format 1 is still read, as
    // firstFormatDraftIsOffered shows, but 3 is refused.
    QTest::newRow("another format") << set("vantrelix draft", 3) << damaged;
    QTest::newRow("no time") << set("time", u"at 03:12"_s) << damaged;
    QTest::newRow("folder not text") << set("folder", QJsonArray{}) << damaged;
    QTest::newRow("no folder bytes") << set("folderBytes", QString()) << damaged;
    // QJsonValue() is JSON null, so the key stays and holds null. Only the first format may do
    // without a stamp.
    QTest::newRow("no stamp") << set("stamp", QJsonValue()) << damaged;
    QTest::newRow("stamp size not a number") << edited([](QJsonObject& object) {
        QJsonObject stamp = object[u"stamp"_s].toObject();
        stamp[u"size"_s] = u"big"_s;
        object[u"stamp"_s] = stamp;
    }) << damaged;
    // The limits of a page file.
    QTest::newRow("a line box over the line limit")
        << row(4, QString(kMaxLineLength + 1, u'x'))
        << u"row 5 holds 1001 characters, and a line box holds at most 1000"_s;
    QTest::newRow("a memo line over the line limit")
        << row(14, u"short\r\n"_s + QString(kMaxLineLength + 1, u'あ'))
        << u"line 2 of the memo holds 1001 characters, and a memo line holds at most 1000"_s;
    QString huge;
    // Each line holds exactly 1000 characters and so passes the line limit; only the sum of 1100
    // lines is too much. In UTF-8 a line takes 3002 bytes, about 3.3 MB in all, which stays below
    // the 12.1 MB limit of the file. The 2.3 MB in the message is therefore not the UTF-8 size.
    for (int line = 0; line < 1100; ++line) huge += QString(kMaxLineLength, u'亜') + u"\r\n"_s;
    QTest::newRow("over the page limit")
        << row(14, huge) << u"the page would take 2.3 MB; a page holds at most 2 MB"_s;
    // Spaces after the closing brace are valid JSON, so nothing but the size can be the cause of
    // this refusal.
    QTest::newRow("over the file limit") << good + QByteArray(DraftStore::kMaxDraftBytes, ' ')
                                         << u"a recovery file holds at most 12.1 MB"_s;
}

void TestDraftStore::refusedFileIsSetAsideWithAWord() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    // The good file is written first, so that the table's edits must have hit their mark.
    const QString path = leftBehind(drafts(), sampleDraft(pages()));
    QCOMPARE(DraftStore::readFile(path).value(), sampleDraft(pages()));
    // The store that wrote this path is gone, so the bytes now count as left behind by an ended
    // window.
    writeBytes(path, bytes);

    const DraftStore next(drafts());
    const QList<DraftStore::Found> found = next.findLeftBehind(pages());
    QCOMPARE(found.size(), 1);
    // A refused file still gives an entry, without a draft but with a message, so that the user
    // hears of it.
    QCOMPARE(found[0].draft, std::nullopt);
    const QString& problem = found[0].problem;
    // The message has to name the page folder, the cause and the new place of the file, each path
    // with the system's own separators.
    QVERIFY2(problem.contains(QDir::toNativeSeparators(Platform::pathText(pages()))) &&
                 problem.contains(why) &&
                 problem.contains(QDir::toNativeSeparators(path + u".damaged"_s)),
             qPrintable(problem));
    // Kept as it was for the user to look at, and not reported again.
    QCOMPARE(readBytes(path + u".damaged"_s), bytes);
    // The file was moved, not copied. With its new ending the next search no longer takes it for a
    // draft.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(next.findLeftBehind(pages()).size(), 0);
}

void TestDraftStore::setAsideNeverReplacesAnEarlierOne() {
    // The first format's file has the same name each time.
    QVERIFY(QDir().mkpath(drafts()));
    const QString path = firstFormatPath(drafts(), pages());
    QStringList said;
    // Run 0 ends as .damaged, run 1 as .damaged-2 and run 2 as .damaged-3, so the number in the
    // content is one less than the one in the name.
    for (int run = 0; run < 3; ++run) {
        writeBytes(path, "damaged " + QByteArray::number(run));
        const auto found = DraftStore(drafts()).findLeftBehind(pages());
        // Exactly one in every run, so the files set aside earlier are not counted again.
        QCOMPARE(found.size(), 1);
        said << found[0].problem;
    }
    QCOMPARE(entries(drafts()), (QStringList{QFileInfo(path).fileName() + u".damaged"_s,
                                             QFileInfo(path).fileName() + u".damaged-2"_s,
                                             QFileInfo(path).fileName() + u".damaged-3"_s}));
    QCOMPARE(readBytes(path + u".damaged"_s), QByteArray("damaged 0"));
    QCOMPARE(readBytes(path + u".damaged-3"_s), QByteArray("damaged 2"));
    QVERIFY2(said[2].contains(QDir::toNativeSeparators(path + u".damaged-3"_s)),
             qPrintable(said[2]));
}

void TestDraftStore::foldersDifferingInBytesThatAreNoText() {
#ifdef Q_OS_WIN
    QSKIP("Windows names folders in UTF-16");
#else
    // The paths are joined as bytes, because a QString could not carry the two names apart.
    const QByteArray base = QFile::encodeName(dir_->path());
    // Neither 0xff nor 0xfe can occur in UTF-8, so both turn into the replacement character when
    // read as text.
    const Platform::NativePath ff = base + "/x\xff";
    const Platform::NativePath fe = base + "/x\xfe";
    // As text both are "x" and a replacement character.
    QCOMPARE(Platform::pathText(ff), Platform::pathText(fe));
    Draft a = sampleDraft(ff);
    a.record.entry(1) = u"of x\\xff"_s;
    Draft b = sampleDraft(fe);
    b.record.entry(1) = u"of x\\xfe"_s;
    leftBehind(drafts(), a);
    leftBehind(drafts(), b);
    const DraftStore next(drafts());
    const auto ofFf = next.findLeftBehind(ff);
    // If the store matched folders by their text, both drafts would be found here.
    QCOMPARE(ofFf.size(), 1);
    QCOMPARE(ofFf[0].draft, a);
    const auto ofFe = next.findLeftBehind(fe);
    QCOMPARE(ofFe.size(), 1);
    QCOMPARE(ofFe[0].draft, b);
#endif
}

void TestDraftStore::draftOfAnotherFolderIsNotOffered() {
    const Platform::NativePath other = native(dir_->path() + u"/other"_s);
    const QString path = leftBehind(drafts(), sampleDraft(other));
    QCOMPARE(DraftStore(drafts()).findLeftBehind(pages()).size(), 0);

    // A file of another folder under this folder's name (copied there) is left alone.
    const QString copied = leftBehind(drafts(), sampleDraft(pages()));
    // QFile::copy does not overwrite, so the good file must go first. Writing it was only a way to
    // get a name that belongs to this folder.
    QVERIFY(QFile::remove(copied));
    QVERIFY(QFile::copy(path, copied));
    QCOMPARE(DraftStore(drafts()).findLeftBehind(pages()).size(), 0);
    // Not offered and not set aside either: the content is whole, it just belongs to another
    // folder.
    QVERIFY(QFile::exists(copied));
    // Finds the original only. The copy holds the same folder, but its name is not one that is
    // looked for here.
    QCOMPARE(DraftStore(drafts()).findLeftBehind(other).size(), 1);
}

void TestDraftStore::folderCaseFollowsTheSystem() {
    // One store for both paths, since two stores give different paths even for the same folder, as
    // twoWindowsOnOneFolder shows.
    const DraftStore store(drafts());
    const Platform::NativePath upper = native(dir_->path() + u"/Pages"_s);
    const Platform::NativePath lower = native(dir_->path() + u"/pages"_s);
#ifdef Q_OS_WIN
    QCOMPARE(store.pathFor(lower), store.pathFor(upper));
#else
    QVERIFY(store.pathFor(lower) != store.pathFor(upper));
#endif
}

void TestDraftStore::firstFormatDraftIsOffered() {
    // As the first format wrote it at a session's end: one file for the folder, no stamp.
    QJsonArray rows;
    for (int row = 1; row <= kPageFieldCount; ++row) rows.append(u"row %1"_s.arg(row));
    // There is no folderBytes and no stamp, so the folder can be recognised by its text alone.
    const QJsonObject object{{u"vantrelix draft"_s, 1},
                             {u"folder"_s, Platform::pathText(pages())},
                             {u"page"_s, 3},
                             {u"time"_s, u"2026-12-18T03:12:45.678Z"_s},
                             {u"rows"_s, rows}};
    QVERIFY(QDir().mkpath(drafts()));
    writeBytes(firstFormatPath(drafts(), pages()), QJsonDocument(object).toJson());

    // The store is a temporary and gone after this line; what it found stays usable, and discard()
    // needs no store.
    QList<DraftStore::Found> found = DraftStore(drafts()).findLeftBehind(pages());
    QCOMPARE(found.size(), 1);
    // Stops the test before the lines below read from an empty optional.
    QVERIFY(found[0].draft);
    QCOMPARE(found[0].draft->page, 3);
    QCOMPARE(found[0].draft->record.entry(15), u"row 15"_s);
    // A draft without a stamp is a valid result, told apart from one with a default PageStamp.
    QCOMPARE(found[0].draft->stamp, std::nullopt);
    // Offered once.
    DraftStore::discard(found[0]);
    QCOMPARE(entries(drafts()), QStringList());
}

void TestDraftStore::storeWithoutFolderKeepsNothing() {
    // Without a folder each call succeeds and does nothing. An ok() from write() is thus no proof
    // that a file exists.
    const DraftStore store;
    QCOMPARE(store.prepare(), QString());
    QVERIFY(store.write(sampleDraft(pages())).ok());
    QCOMPARE(store.findLeftBehind(pages()).size(), 0);
    QCOMPARE(entries(dir_->path()), QStringList());
}

// The ways in which the drafts folder cannot be used. The last two get table rows only outside
// Windows. Q_DECLARE_METATYPE must stand outside any namespace, and lets the value be a table
// column.
enum class Unusable { FileInItsPlace, FileAbove, LinkInItsPlace, NoPermission };
Q_DECLARE_METATYPE(Unusable)

void TestDraftStore::unusableFolderIsSaidTruly_data() {
    QTest::addColumn<Unusable>("kind");
    QTest::newRow("a file in its place") << Unusable::FileInItsPlace;
    QTest::newRow("a file where the per-user folder belongs") << Unusable::FileAbove;
#ifndef Q_OS_WIN
    QTest::newRow("a link in its place") << Unusable::LinkInItsPlace;
    QTest::newRow("no permission") << Unusable::NoPermission;
#endif
}

void TestDraftStore::unusableFolderIsSaidTruly() {
    QFETCH(Unusable, kind);
    const QString data = dir_->path() + u"/data"_s;
    const QString elsewhere = dir_->path() + u"/elsewhere"_s;
    QString expected;
    switch (kind) {
        case Unusable::FileInItsPlace:
            QVERIFY(QDir().mkpath(data));
            writeBytes(drafts(), "not a folder");
            expected =
                u"%1 is a file, where a folder is needed"_s.arg(QDir::toNativeSeparators(drafts()));
            break;
        // Here the parent is the file, so the message must name it and not the drafts folder below
        // it.
        case Unusable::FileAbove:
            writeBytes(data, "not a folder");
            expected =
                u"%1 is a file, where a folder is needed"_s.arg(QDir::toNativeSeparators(data));
            break;
        case Unusable::LinkInItsPlace:
            QVERIFY(QDir().mkpath(data));
            QVERIFY(QDir().mkpath(elsewhere));
            // The target is a real folder that can be written in, so a store that followed the
            // link would succeed and the test would notice.
            QVERIFY(QFile::link(elsewhere, drafts()));
            expected = u"%1 is a symbolic link, which is not followed"_s.arg(drafts());
            break;
        case Unusable::NoPermission:
#ifndef Q_OS_WIN
            // Permission bits do not hold root back, so the write would succeed and the expected
            // message would never come.
            if (::geteuid() == 0) QSKIP("root may write in any folder");
#endif
            QVERIFY(QDir().mkpath(data));
            // Reading and entering are allowed but not writing, so the drafts folder cannot be
            // made. The message names this parent, as the drafts folder does not exist.
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
            expected = u"the folder %1 cannot be written in"_s.arg(data);
            break;
    }
    const DraftStore store(drafts());
    // prepare() and write() must give the same words, whichever is called first by the program.
    QCOMPARE(store.prepare(), expected);
    const auto written = store.write(sampleDraft(pages()));
    QVERIFY(!written.ok());
    QCOMPARE(written.error(), expected);
    // Nothing went anywhere else.
    if (kind == Unusable::FileInItsPlace) QCOMPARE(readBytes(drafts()), QByteArray("not a folder"));
    if (kind == Unusable::LinkInItsPlace) QCOMPARE(entries(elsewhere), QStringList());
    // Gives back the write permission that the NoPermission case took away.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestDraftStore)
#include "tst_draftstore.moc"
