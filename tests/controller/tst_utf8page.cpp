// A page read as UTF-8 is turned into code page 932 only once the user, seeing the boxes, agrees.
#include "DraftStore.h"
#include "ModalBox.h"
#include "PageFiles.h"
#include "PageStore.h"
#include "PageWindow.h"
#include "QuietServices.h"
#include "TemporaryWorkingFolder.h"
#include "WindowController.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// U+FEFF as UTF-8 writes it. Pages that begin with it are expected back without it once they are
// stored.
const QByteArray kBom("\xEF\xBB\xBF");

// メモ in code page 932: a page read that way asks nothing.
QByteArray cp932Page() {
    // メ is 83 81 and モ is 83 82. The line end here and the 14 after it make 15 lines, so the same
    // bytes serve as a page to read and as the result expected of a store.
    return QByteArray("\x83\x81\x83\x82\r\n") + crlf(14);
}

// A window in the folder whose page 2 holds the bytes, page 2 shown.
struct Window {
    // The window is never shown, so start-up is run by hand, after the events are wired and before
    // page 2 is chosen.
    explicit Window(const QString& drafts) : controller{services, PageStore{}, DraftStore{drafts}} {
        controller.wireEvents();
        controller.startUp();
        services.turnPageOn(2);
    }

    // The order matters: services is built on window and controller on services, and members are
    // constructed as declared.
    PageWindow window;
    QuietServices services{window};
    WindowController controller;
};

}  // namespace

class TestUtf8Page : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStoreAsks_data();
    void firstStoreAsks();
    void closingAsksToo();
    void realQuestion();

private:
    std::unique_ptr<TemporaryWorkingFolder> folder_;
    std::unique_ptr<QTemporaryDir> drafts_;
};

void TestUtf8Page::init() {
    folder_ = std::make_unique<TemporaryWorkingFolder>();
    QVERIFY(folder_->isValid());
    drafts_ = std::make_unique<QTemporaryDir>();
    QVERIFY(drafts_->isValid());
}

void TestUtf8Page::cleanup() {
    folder_.reset();
    drafts_.reset();
}

void TestUtf8Page::firstStoreAsks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QByteArray>("stored");

    // The first of the 15 line ends closes the text's own line, so input and expected output both
    // have 15 lines and differ in encoding alone.
    QTest::newRow("UTF-8 after a byte-order mark")
        << kBom + u"メモ"_s.toUtf8() + crlf(15) << true << cp932Page();
    // There is no mark to go by here; ～ is expected back as 81 60.
    QTest::newRow("UTF-8 that is not code page 932")
        << u"メモ～"_s.toUtf8() + crlf(15) << true
        << QByteArray("\x83\x81\x83\x82\x81\x60\r\n") + crlf(14);
    QTest::newRow("code page 932") << cp932Page() << false << cp932Page();
}

// Cancel writes nothing and asks again next time; Store converts, and the next store asks
// nothing.
void TestUtf8Page::firstStoreAsks() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asks);
    QFETCH(QByteArray, stored);
    // Written before the window exists, because its constructor already reads page 2.
    writeBytes(u"pvx2.txt"_s, bytes);
    Window w(drafts_->path());
    QCOMPARE(w.services.messages, QStringList());
    QVERIFY(w.services.rowText(1).startsWith(u"メモ"_s));

    if (asks) {
        // storeAsCp932 is still at its default, which has to mean a refusal here.
        QVERIFY(!w.controller.saveCurrentPage());
        QCOMPARE(w.services.cp932Questions.size(), 1);
        const QString question = w.services.cp932Questions.first();
        QVERIFY2(question.startsWith(u"Page 2 (pvx2.txt) in the folder "_s +
                                     QDir::toNativeSeparators(folder_->path()) +
                                     u" was saved as UTF-8; storing writes it in code page 932"_s),
                 qPrintable(question));
        QCOMPARE(readBytes(u"pvx2.txt"_s), bytes);

        w.services.storeAsCp932 = true;
        QVERIFY(w.controller.saveCurrentPage());
        // The list keeps growing: one question refused, one agreed to.
        QCOMPARE(w.services.cp932Questions.size(), 2);
        QCOMPARE(readBytes(u"pvx2.txt"_s), stored);
    }
    // For the code page 932 row this is the first store, and it must ask nothing either.
    w.services.setRowText(3, u"x"_s);
    QVERIFY(w.controller.saveCurrentPage());
    QCOMPARE(w.services.cp932Questions.size(), asks ? 2 : 0);
    QCOMPARE(w.services.messages.join(u'|'), QString());
}

// Store in the close question goes through the same question; its Cancel keeps the window open.
void TestUtf8Page::closingAsksToo() {
    const QByteArray bytes = kBom + "abc" + crlf(15);
    writeBytes(u"pvx2.txt"_s, bytes);
    Window w(drafts_->path());
    w.services.setRowText(4, u"edit"_s);
    w.services.answer = WindowServices::CloseChoice::Store;
    // Both the refused conversion and the close it stops are seen in this one call.
    QVERIFY(!w.controller.mayClose());
    QCOMPARE(w.services.cp932Questions.size(), 1);
    QCOMPARE(readBytes(u"pvx2.txt"_s), bytes);

    w.services.storeAsCp932 = true;
    QVERIFY(w.controller.mayClose());
    // Row 1, two empty rows, row 4 and 11 more line ends: 15 lines, without the mark.
    QCOMPARE(readBytes(u"pvx2.txt"_s), "abc\r\n\r\n\r\nedit\r\n" + crlf(11));
}

// The real box: Escape and Enter both cancel; only a click on Store writes.
void TestUtf8Page::realQuestion() {
    const QByteArray bytes = kBom + "abc" + crlf(15);
    writeBytes(u"pvx2.txt"_s, bytes);
    PageWindow window;
    WindowServices services{window};
    WindowController controller{services, PageStore{}, DraftStore{drafts_->path()}};
    // Shown before the events are wired, so startUp() is called by hand below.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    controller.wireEvents();
    controller.startUp();
    services.turnPageOn(2);
    QCOMPARE(services.rowText(1), u"abc"_s);

    for (const BoxAnswer& answer : {BoxAnswer(Qt::Key_Escape), BoxAnswer(Qt::Key_Return)}) {
        // Set up before the store, which does not return until its modal box is answered.
        const auto seen = answerNextBox(answer);
        QVERIFY(!controller.saveCurrentPage());
        QVERIFY2(seen->text.contains(u"was saved as UTF-8"_s), qPrintable(seen->text));
        QCOMPARE(seen->defaultButton, seen->textOf(QMessageBox::Cancel));
        QCOMPARE(readBytes(u"pvx2.txt"_s), bytes);
    }
    const auto stored = answerNextBox(u"Store"_s);
    QVERIFY(controller.saveCurrentPage());
    QVERIFY(!stored->text.isEmpty());
    // The same text as was read, less the three bytes of the mark.
    QCOMPARE(readBytes(u"pvx2.txt"_s), "abc" + crlf(15));
}

QTEST_MAIN(TestUtf8Page)
#include "tst_utf8page.moc"
