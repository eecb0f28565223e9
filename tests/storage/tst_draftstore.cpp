#include "DraftStore.h"
#include "PageFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every kind of text a box can hold: Japanese, code page 932's own characters, a memo with
// empty lines, characters beyond the BMP, quotes and backslashes for JSON to escape.
Draft sampleDraft(const QString& folder) {
    Draft draft{folder, 2, QDateTime(QDate(2026, 12, 18), QTime(3, 12, 45, 678), Qt::UTC), {}};
    draft.record.entry(1) = u"日本語 ｶﾀｶﾅ ①"_s;
    draft.record.entry(2) = u" lead and trail "_s;
    draft.record.entry(7) = u"\"quoted\" \\ back\tslash 😀"_s;
    draft.record.entry(15) = u"memo 1\r\n\r\nmemo 3\r\n"_s;
    return draft;
}

}  // namespace

class TestDraftStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void writeReadRemove();
    void writeReplacesTheDraftWhole();
    void damagedDraftIsSetAsideWithAWord_data();
    void damagedDraftIsSetAsideWithAWord();
    void draftOfAnotherFolderIsNotOffered();
    void folderCaseFollowsTheSystem();
    void storeWithoutFolderKeepsNothing();
    void unwritableDraftsFolderIsReported();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString drafts() const { return dir_->path() + u"/data/drafts"_s; }
    QString pages() const { return dir_->path() + u"/ページ"_s; }
};

void TestDraftStore::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestDraftStore::writeReadRemove() {
    const DraftStore store(drafts());
    QCOMPARE(store.read(pages()).draft, std::nullopt);
    QCOMPARE(store.read(pages()).problem, QString());

    const Draft draft = sampleDraft(pages());
    const auto written = store.write(draft);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // One file in the folder it made, UTF-8 that names the page folder as it is.
    QCOMPARE(entries(drafts()), QStringList{QFileInfo(store.pathFor(pages())).fileName()});
    const QByteArray bytes = readBytes(store.pathFor(pages()));
    QVERIFY(bytes.contains(u"日本語 ｶﾀｶﾅ ①"_s.toUtf8()));
    QVERIFY(bytes.contains(QDir::cleanPath(pages()).toUtf8()));

    const DraftStore::Found found = store.read(pages());
    QCOMPARE(found.problem, QString());
    QVERIFY(found.draft);
    QCOMPARE(found.draft->record.entries, draft.record.entries);
    QCOMPARE(found.draft->time, draft.time);
    QCOMPARE(*found.draft, draft);

    store.remove(pages());
    QCOMPARE(entries(drafts()), QStringList());
    QCOMPARE(store.read(pages()).draft, std::nullopt);
}

void TestDraftStore::writeReplacesTheDraftWhole() {
    const DraftStore store(drafts());
    QVERIFY(store.write(sampleDraft(pages())).ok());
    Draft shorter{pages(), 5, QDateTime::currentDateTimeUtc(), {}};
    shorter.record.entry(3) = u"x"_s;
    QVERIFY(store.write(shorter).ok());
    QCOMPARE(store.read(pages()).draft, shorter);
    // No temporary file of the replacement is left beside it.
    QCOMPARE(entries(drafts()).size(), 1);
}

void TestDraftStore::damagedDraftIsSetAsideWithAWord_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = DraftStore::encode(sampleDraft(pages()));
    // The good draft with one thing changed.
    const auto edited = [&good](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject object = QJsonDocument::fromJson(good).object();
        edit(object);
        return QJsonDocument(object).toJson();
    };
    const auto set = [&](const char* key, const QJsonValue& value) {
        return edited([&](QJsonObject& object) { object[QLatin1String(key)] = value; });
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() / 2);
    QTest::newRow("not JSON") << QByteArray("page 2\r\nrows\r\n");
    QTest::newRow("an array") << QByteArray("[1, 2]");
    QTest::newRow("fourteen rows") << edited([](QJsonObject& object) {
        QJsonArray rows = object[u"rows"_s].toArray();
        rows.removeLast();
        object[u"rows"_s] = rows;
    });
    QTest::newRow("a row not text") << edited([](QJsonObject& object) {
        QJsonArray rows = object[u"rows"_s].toArray();
        rows[3] = 7;
        object[u"rows"_s] = rows;
    });
    QTest::newRow("page 6") << set("page", 6);
    QTest::newRow("page 0") << set("page", 0);
    QTest::newRow("page as text") << set("page", u"2"_s);
    QTest::newRow("another format") << set("vantrelix draft", 2);
    QTest::newRow("no time") << set("time", u"at 03:12"_s);
    QTest::newRow("folder not text") << set("folder", QJsonArray{});
}

void TestDraftStore::damagedDraftIsSetAsideWithAWord() {
    QFETCH(QByteArray, bytes);
    const DraftStore store(drafts());
    // The good draft is written first, so that the table's edits must have hit their mark.
    QVERIFY(store.write(sampleDraft(pages())).ok());
    QCOMPARE(store.read(pages()).draft, sampleDraft(pages()));
    const QString path = store.pathFor(pages());
    writeBytes(path, bytes);

    const DraftStore::Found found = store.read(pages());
    QCOMPARE(found.draft, std::nullopt);
    QVERIFY2(found.problem.contains(QDir::toNativeSeparators(pages())) &&
                 found.problem.contains(u"is damaged"_s) &&
                 found.problem.contains(QDir::toNativeSeparators(path + u".damaged"_s)),
             qPrintable(found.problem));
    // Kept as it was for the user to look at, and not reported again.
    QCOMPARE(readBytes(path + u".damaged"_s), bytes);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(store.read(pages()).problem, QString());
}

void TestDraftStore::draftOfAnotherFolderIsNotOffered() {
    const DraftStore store(drafts());
    const QString other = dir_->path() + u"/other"_s;
    QVERIFY(store.write(sampleDraft(other)).ok());
    QVERIFY(store.pathFor(other) != store.pathFor(pages()));
    QCOMPARE(store.read(pages()).draft, std::nullopt);

    // A draft of another folder under this folder's name (copied there) is left alone.
    QVERIFY(QFile::copy(store.pathFor(other), store.pathFor(pages())));
    const DraftStore::Found found = store.read(pages());
    QCOMPARE(found.draft, std::nullopt);
    QCOMPARE(found.problem, QString());
    QVERIFY(QFile::exists(store.pathFor(pages())));
    QCOMPARE(store.read(other).draft, sampleDraft(other));
}

void TestDraftStore::folderCaseFollowsTheSystem() {
    const DraftStore store(drafts());
    const QString upper = dir_->path() + u"/Pages"_s;
    const QString lower = dir_->path() + u"/pages"_s;
    QVERIFY(store.write(sampleDraft(upper)).ok());
#ifdef Q_OS_WIN
    QCOMPARE(store.pathFor(lower), store.pathFor(upper));
    QCOMPARE(store.read(lower).draft, sampleDraft(upper));
#else
    QVERIFY(store.pathFor(lower) != store.pathFor(upper));
    QCOMPARE(store.read(lower).draft, std::nullopt);
#endif
    // A trailing separator or a "." names the same folder everywhere.
    QCOMPARE(store.pathFor(upper + u"/./"_s), store.pathFor(upper));
}

void TestDraftStore::storeWithoutFolderKeepsNothing() {
    const DraftStore store;
    QVERIFY(store.write(sampleDraft(pages())).ok());
    QCOMPARE(store.read(pages()).draft, std::nullopt);
    QCOMPARE(entries(dir_->path()), QStringList());
}

void TestDraftStore::unwritableDraftsFolderIsReported() {
    // A file where the drafts folder belongs.
    QVERIFY(QDir().mkpath(dir_->path() + u"/data"_s));
    writeBytes(drafts(), "not a folder");
    const auto written = DraftStore(drafts()).write(sampleDraft(pages()));
    QVERIFY(!written.ok());
    QVERIFY2(written.error().contains(QDir::toNativeSeparators(drafts())),
             qPrintable(written.error()));
    QCOMPARE(readBytes(drafts()), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestDraftStore)
#include "tst_draftstore.moc"
