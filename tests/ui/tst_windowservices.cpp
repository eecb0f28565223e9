/*
 * Drives WindowServices on a real PageWindow and compares what the services return with what the
 * widgets, the clipboard and the message boxes hold. Row tests write through setRowText, a paste,
 * a drop or typed keys and read back through rowText. Box tests arm answerNextBox first, then call
 * the question or message, which returns after the answer, and last look at the recorded box. Path
 * shortening is also tested by itself through BoxText, without a window. The clipboard, the
 * installed translations and the override cursor are shared by the whole application, while window
 * state is not carried from test to test.
 */
#include "BoxText.h"
#include "LineBox.h"
#include "MemoBox.h"
#include "ModalBox.h"
#include "PageWindow.h"
#include "Translations.h"
#include "WindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests that need a window make their own and then a WindowServices on it. The order matters: the
// services are given the window by reference and are destroyed before it.
class TestWindowServices : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void turnPageOnRaisesClick();
    void quietAndAllOff();
    void lineBreaksBecomeSpaces_data();
    void lineBreaksBecomeSpaces();
    void lineBoxHasNoLengthLimit();
    void memoLineBreaks_data();
    void memoLineBreaks();
    void typedLineBreaks();
    void longFolderFitsTheScreen();
    void pathsShortened_data();
    void pathsShortened();
    void clipboard();
    void askStoreBeforeClose_data();
    void askStoreBeforeClose();
    void twoAnswerQuestions_data();
    void twoAnswerQuestions();
    void accessKeys_data();
    void accessKeys();
    void whileBusyShowsTheWaitCursor();
};

// Lets the choice be a column of the test table.
Q_DECLARE_METATYPE(WindowServices::CloseChoice)

void TestWindowServices::rows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("box");
    // Indexed by row - 1, giving the number in the box's object name. Row 10 is Text10, row 11 is
    // Text12 and row 15, the last, is Text11.
    const int boxes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 11};
    for (int row = 1; row <= 15; ++row) QTest::addRow("row %d", row) << row << boxes[row - 1];
}

// A row is the box that stands there on the window, whatever its name's number.
void TestWindowServices::rows() {
    QFETCH(int, row);
    QFETCH(int, box);
    PageWindow window;
    WindowServices services(window);
    auto* w = window.findChild<QWidget*>(QStringLiteral("Text%1").arg(box));
    QVERIFY(w);
    // Ties the row number to the place on the window: row 1 stands at y = 24, row 15 at y = 360.
    QCOMPARE(w->y(), 24 * row);
    // Row n is kept at index n - 1, which the last loop relies on.
    QStringList before;
    for (int other = 1; other <= 15; ++other) before << services.rowText(other);
    services.setRowText(row, QStringLiteral("row %1").arg(row));
    // The cast gives null for the memo, which is a QPlainTextEdit, so its text is read the other
    // way.
    const auto* line = qobject_cast<QLineEdit*>(w);
    QCOMPARE(line ? line->text() : qobject_cast<QPlainTextEdit*>(w)->toPlainText(),
             QStringLiteral("row %1").arg(row));
    // Writing one row must leave the other fourteen as they were.
    for (int other = 1; other <= 15; ++other)
        if (other != row) QCOMPARE(services.rowText(other), before[other - 1]);
}

void TestWindowServices::turnPageOnRaisesClick() {
    PageWindow window;
    WindowServices services(window);
    QList<int> clicked;
    QList<int> onDuringClick;
    // Notes the page clicked and also which pages are on at that moment. Handlers of the signal
    // must already find the new page on and the former one off.
    QObject::connect(&window, &PageWindow::pageClicked, [&](int page) {
        clicked << page;
        for (int p = 1; p <= 5; ++p)
            if (services.isPageOn(p)) onDuringClick << p;
    });
    services.turnPageOn(3);
    QCOMPARE(clicked, QList<int>{3});
    QCOMPARE(onDuringClick, QList<int>{3});
    services.turnPageOn(5);
    // Page 5 is on already, yet turning it on again has to raise the click once more, hence 3, 5,
    // 5.
    services.turnPageOn(5);
    QCOMPARE(clicked, (QList<int>{3, 5, 5}));
    QCOMPARE(onDuringClick, (QList<int>{3, 5, 5}));
    QVERIFY(!services.isPageOn(3));
}

void TestWindowServices::quietAndAllOff() {
    PageWindow window;
    WindowServices services(window);
    int clicks = 0;
    // Counts clicks from here to the check for 0, so the quiet calls and turnAllPagesOff must not
    // emit the signal.
    QObject::connect(&window, &PageWindow::pageClicked, [&] { ++clicks; });
    services.turnPageOnQuietly(2);
    QVERIFY(services.isPageOn(2));
    services.turnPageOnQuietly(4);
    QVERIFY(services.isPageOn(4));
    QVERIFY(!services.isPageOn(2));
    // An exclusive button group does not let its checked button be switched off alone. Clearing
    // all pages therefore has to suspend that rule, and the end of this test checks that it is
    // back in force.
    services.turnAllPagesOff();
    for (int page = 1; page <= 5; ++page) QVERIFY(!services.isPageOn(page));
    QCOMPARE(clicks, 0);
    // The group is exclusive again afterwards.
    services.turnPageOnQuietly(1);
    services.turnPageOnQuietly(2);
    QVERIFY(!services.isPageOn(1));
    QVERIFY(services.isPageOn(2));
}

// The text goes in between the brackets of "[]", so spaces at either end of the result can be
// seen. Each row exists for paste and for drop, which reach the box by different events.
void TestWindowServices::lineBreaksBecomeSpaces_data() {
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    for (const bool drop : {false, true}) {
        const char* via = drop ? "drop" : "paste";
        QTest::addRow("%s CR LF", via) << drop << "one\r\ntwo"
                                       << "[one two]";
        QTest::addRow("%s LF", via) << drop << "one\ntwo\nthree"
                                    << "[one two three]";
        QTest::addRow("%s CR", via) << drop << "one\rtwo"
                                    << "[one two]";
        // CR LF, LF, CR and CR LF: four breaks, so four spaces. CR LF counts as one break, and
        // neighbouring breaks are not merged.
        QTest::addRow("%s mixed", via) << drop << "\r\n\n\r\r\n"
                                       << "[    ]";
        QTest::addRow("%s trailing", via) << drop << "one\r\n"
                                          << "[one ]";
        QTest::addRow("%s one line", via) << drop << "one"
                                          << "[one]";
    }
}

void TestWindowServices::lineBreaksBecomeSpaces() {
    QFETCH(bool, drop);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    PageWindow window;
    WindowServices services(window);
    window.show();
    // Active and not merely exposed, since a widget gets the keyboard focus only in the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    LineBox* line = window.lineBox(5);
    services.setRowText(5, "[]");
    line->setFocus();
    // Between the two brackets, where the paste goes in.
    line->setCursorPosition(1);
    if (drop) {
        QMimeData data;
        data.setText(inserted);
        // A drop inserts at the point it lands on, so the cursor's own rectangle is used to hit
        // the gap between the brackets.
        const QPointF at(line->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Enter, move and drop are sent in the order of a real drag, straight to the box, so no
        // mouse or window system is involved.
        QApplication::sendEvent(line, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(line, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(line, &dropped);
        QVERIFY(dropped.isAccepted());
    } else {
        QGuiApplication::clipboard()->setText(inserted);
        QTest::keySequence(line, QKeySequence::Paste);
    }
    QCOMPARE(services.rowText(5), expected);
    // The cursor stays behind what came in.
    QCOMPARE(line->cursorPosition(), expected.size() - 1);
}

void TestWindowServices::lineBoxHasNoLengthLimit() {
    PageWindow window;
    WindowServices services(window);
    // Well beyond the 32,767 characters a QLineEdit takes by default; with that limit left in
    // place the text would be cut.
    const QString longLine(100000, u'あ');
    services.setRowText(7, longLine);
    QCOMPARE(services.rowText(7), longLine);
}

// Whatever breaks are given, rowText returns CR LF. The lines column counts the memo's text
// blocks, so an empty last line counts as well.
void TestWindowServices::memoLineBreaks_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("lines");
    QTest::newRow("CR LF") << "one\r\ntwo\r\n\r\nfour"
                           << "one\r\ntwo\r\n\r\nfour" << 4;
    QTest::newRow("lone LF") << "one\ntwo"
                             << "one\r\ntwo" << 2;
    // The break ends line one and begins an empty second line; reading back must not lose it.
    QTest::newRow("trailing break") << "one\r\n"
                                    << "one\r\n"
                                    << 2;
    // An empty document still has one block.
    QTest::newRow("empty") << ""
                           << "" << 1;
    // QPlainTextEdit's toPlainText() turns U+00A0 into an ordinary space, so reading the memo
    // through it alone would change the text.
    QTest::newRow("no-break space kept") << "a\u00a0b\r\nc"
                                         << "a\u00a0b\r\nc" << 2;
    QTest::newRow("leading break") << "\r\none"
                                   << "\r\none" << 2;
    QTest::newRow("breaks only") << "\r\n\r\n"
                                 << "\r\n\r\n"
                                 << 3;
    // Lines of every length from 0 to 40: breaks at every distance from each other.
    QStringList lines;
    // 41 lines, each of one repeated letter. The remainder by 26 keeps the letter within a to z:
    // length 25 gives z, length 26 starts again at a.
    for (int length = 0; length <= 40; ++length)
        lines << QString(length, QChar(u'a' + length % 26));
    const QString many = lines.join(QLatin1String("\r\n"));
    QTest::newRow("lines of every length") << many << many << int(lines.size());
}

void TestWindowServices::memoLineBreaks() {
    QFETCH(QString, given);
    QFETCH(QString, taken);
    QFETCH(int, lines);
    PageWindow window;
    WindowServices services(window);
    services.setRowText(15, given);
    // A CR LF taken as two breaks would show up here as extra blocks.
    QCOMPARE(window.memo()->document()->blockCount(), lines);
    QCOMPARE(services.rowText(15), taken);
}

// Enter and Shift+Enter both start a new line in the memo (a paragraph and a line separator
// inside it): both are stored as the line break the user sees.
void TestWindowServices::typedLineBreaks() {
    PageWindow window;
    WindowServices services(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    services.setRowText(15, {});
    MemoBox* memo = window.memo();
    memo->setFocus();
    QTest::keyClicks(memo, u"one"_s);
    // Shift+Return puts U+2028 inside the current block instead of starting a new one.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, u"two"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, u"three"_s);
    // toRawText() leaves U+2028 as it is, so this proves the memo really holds a line separator
    // and the next check covers its conversion.
    QCOMPARE(memo->document()->toRawText().count(QChar::LineSeparator), 1);
    QCOMPARE(services.rowText(15), u"one\r\ntwo\r\nthree"_s);
}

// Start-up's message about all five pages of a folder 4,000 bytes deep: the box fits a
// 1024 x 768 screen with its button on it, and its details still name the whole folder.
void TestWindowServices::longFolderFitsTheScreen() {
    // Grows by 200 characters a time, a slash and 199 letters, so it ends at exactly 4,000 after
    // 20 rounds.
    QString folder;
    while (folder.size() < 4000) folder += u'/' + QString(199, u'd');
    QStringList failures;
    // The first arg() replaces every %1, three in each message, and leaves %2 for the folder.
    for (int page = 1; page <= 5; ++page)
        failures << u"Page %1 (pvx%1.txt) in the folder %2 cannot be created: the file is "
                    "read-only; to allow changes, give yourself write permission on it, for "
                    "example with chmod u+w pvx%1.txt in that folder"_s.arg(page)
                        .arg(folder);
    const QString text = failures.join(u"\n\n"_s);
    PageWindow window;
    WindowServices services(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto seen = answerNextBox(QMessageBox::Ok);
    services.showMessage(text);
    QVERIFY(seen->size.isValid());
    // Setting this variable to a file name saves a picture of the box for looking at; without it
    // nothing is written.
    if (const QString shots = qEnvironmentVariable("VANTRELIX_BOX_SHOT"); !shots.isEmpty())
        QVERIFY(seen->picture.save(shots));
    QVERIFY2(seen->size.width() <= 1024 && seen->size.height() <= 768,
             qPrintable(u"%1 x %2 px"_s.arg(seen->size.width()).arg(seen->size.height())));
    // The rectangle starts at the box's own origin, so this asks whether the buttons lie wholly
    // inside the box.
    QVERIFY(QRect(QPoint(), seen->size).contains(seen->buttonsArea));
    QCOMPARE(seen->detailedText, text);
    // Each page is still named with its file, the folder by its start and its own name.
    QCOMPARE(seen->text.count(u"pvx"_s), 10);
    // Fifty characters from either end are looked for, fewer than the shortening keeps, so the
    // check does not hang on the exact cut.
    QCOMPARE(seen->text.count(folder.left(50)), 5);
    QCOMPARE(seen->text.count(folder.right(50) + u" cannot be created"_s), 5);
    // One ellipsis for each page's path, so the rest of the message is not shortened.
    QCOMPARE(seen->text.count(QChar(0x2026)), 5);
    // A short path is shown as it is, with no details.
    const auto plain = answerNextBox(QMessageBox::Ok);
    services.showMessage(u"The folder /home/ユーザー/メモ cannot be read."_s);
    QCOMPARE(plain->text, u"The folder /home/ユーザー/メモ cannot be read."_s);
    QCOMPARE(plain->detailedText, QString());
}

void TestWindowServices::pathsShortened_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // 8 + 150 + 3 = 161 characters.
    const QString deep = u"/home/a/"_s + QString(150, u'x') + u"/メモ"_s;
    // 60 characters from the start, the ellipsis and 59 from the end make 120 in all.
    const QString shortened = deep.left(60) + QChar(0x2026) + deep.right(59);
    QTest::newRow("a short path") << u"in the folder /home/a/メモ cannot"_s
                                  << u"in the folder /home/a/メモ cannot"_s;
    QTest::newRow("a long path") << u"in the folder "_s + deep + u" cannot"_s
                                 << u"in the folder "_s + shortened + u" cannot"_s;
    // The closing bracket ends the path though no space stands before it. Taken as part of the
    // path, it would shift the cut and swallow the words that follow.
    QTest::newRow("a long path in Japanese brackets")
        << u"ページ 1（フォルダー「"_s + deep + u"」の「pvx1.txt」）を作成できません"_s
        << u"ページ 1（フォルダー「"_s + shortened + u"」の「pvx1.txt」）を作成できません"_s;
    const QString windows = u"C:\\Users\\a\\"_s + QString(150, u'x');
    QTest::newRow("a long Windows path")
        << windows << windows.left(60) + QChar(0x2026) + windows.right(59);
    // Japanese sentences run on without spaces: only paths are shortened.
    const QString sentence = QString(200, u'あ');
    // At 200 characters it is longer than the paths that are shortened, so length alone must not
    // trigger a cut.
    QTest::newRow("a long sentence") << sentence << sentence;
}

void TestWindowServices::pathsShortened() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(BoxText::withPathsShortened(text), shown);
}

void TestWindowServices::clipboard() {
    PageWindow window;
    WindowServices services(window);
    QClipboard* clipboard = QGuiApplication::clipboard();
    services.putClipboardText("first\r\nsecond\r\n");
    // Given with CR LF, read back through Qt with plain LF.
    QCOMPARE(clipboard->text(), QStringLiteral("first\nsecond\n"));
    QVERIFY(clipboard->mimeData()->hasText());
    // Plain text only, so a program that prefers rich text gets no formatted version.
    QVERIFY(!clipboard->mimeData()->hasHtml());
    services.putClipboardText("日本語 text");
    QCOMPARE(clipboard->text(), QStringLiteral("日本語 text"));
    services.clearClipboard();
    QCOMPARE(clipboard->text(), QString());
}

void TestWindowServices::askStoreBeforeClose_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<WindowServices::CloseChoice>("choice");
    using C = WindowServices::CloseChoice;
    // The store button keeps the standard role Save although its caption is changed, so it can be
    // found by role in any language.
    QTest::newRow("store") << QMessageBox::Save << C::Store;
    QTest::newRow("discard") << QMessageBox::Discard << C::Discard;
    QTest::newRow("cancel") << QMessageBox::Cancel << C::Cancel;
}

void TestWindowServices::askStoreBeforeClose() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(WindowServices::CloseChoice, choice);
    PageWindow window;
    WindowServices services(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Must come before the question, which does not return until its box is answered.
    const auto seen = answerNextBox(button);
    QCOMPARE(services.askStoreBeforeClose("Store page 1?"), choice);
    QCOMPARE(seen->title, QStringLiteral("Vantrelix"));
    // Named like the window's store button, not "Save".
    QCOMPARE((QStringList{seen->textOf(QMessageBox::Save), seen->textOf(QMessageBox::Discard),
                          seen->textOf(QMessageBox::Cancel)}),
             (QStringList{"&Store", "Do&n't Store", "Cancel"}));
}

void TestWindowServices::twoAnswerQuestions_data() {
    QTest::addColumn<bool>("discardQuestion");  // false: the overwrite question
    // A BoxAnswer can be made from a button's caption or from a key, so one column holds both ways
    // of answering.
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<bool>("goesAhead");
    for (const bool discard : {true, false}) {
        const char* yes = discard ? "Discard" : "Overwrite";
        QTest::addRow("%s", yes) << discard << BoxAnswer(QString::fromLatin1(yes)) << true;
        QTest::addRow("%s: Cancel", yes) << discard << BoxAnswer(u"Cancel"_s) << false;
        QTest::addRow("%s: Escape", yes) << discard << BoxAnswer(Qt::Key_Escape) << false;
        // Cancel is the default button, so a Return pressed without reading must not discard or
        // overwrite anything.
        QTest::addRow("%s: Return takes the default", yes)
            << discard << BoxAnswer(Qt::Key_Return) << false;
    }
}

void TestWindowServices::twoAnswerQuestions() {
    QFETCH(bool, discardQuestion);
    QFETCH(BoxAnswer, answer);
    QFETCH(bool, goesAhead);
    PageWindow window;
    WindowServices services(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto seen = answerNextBox(answer);
    const QString question = QStringLiteral("Go ahead?");
    QCOMPARE(discardQuestion ? services.askDiscard(question) : services.askOverwrite(question),
             goesAhead);
    QCOMPARE(seen->title, QStringLiteral("Vantrelix"));
    QCOMPARE(seen->text, question);
    QCOMPARE(seen->buttons.size(), 2);
    // The access key mark is taken out because Cancel's caption comes from Qt, which may or may
    // not mark a letter.
    QCOMPARE(QString(seen->defaultButton).remove(u'&'), QStringLiteral("Cancel"));
}

// Names the service call that accessKeys makes; the table chooses it by row.
enum class Question { Close, Discard, Overwrite };
Q_DECLARE_METATYPE(Question)

void TestWindowServices::accessKeys_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Question>("question");
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("buttons");  // sorted, Cancel aside
    // One list of expected captions for each question, without Cancel. The lists are already in
    // sorted order, as the test sorts what it saw before comparing.
    struct Language {
        const char* locale;
        QStringList close, discard, overwrite;
    };
    // English marks a letter of the word; Japanese adds the letter after it, as Windows does.
    // Cancel is Qt's own, with Escape for its key (and its word from Qt's translation, which the
    // tests under Wine do not have).
    const Language languages[] = {
        {"C", {"&Store", "Do&n't Store"}, {"&Discard"}, {"&Overwrite"}},
        {"ja_JP", {"記憶(&S)", "記憶しない(&N)"}, {"破棄(&D)"}, {"上書き(&O)"}},
    };
    // Four rows for each language. The same Latin letters serve both, because the Japanese
    // captions carry S, N, D and O in brackets.
    for (const Language& l : languages) {
        QTest::addRow("%s Alt+S", l.locale)
            << l.locale << Question::Close << (Qt::ALT | Qt::Key_S) << "store" << l.close;
        QTest::addRow("%s Alt+N", l.locale)
            << l.locale << Question::Close << (Qt::ALT | Qt::Key_N) << "don't store" << l.close;
        QTest::addRow("%s Alt+D", l.locale)
            << l.locale << Question::Discard << (Qt::ALT | Qt::Key_D) << "yes" << l.discard;
        QTest::addRow("%s Alt+O", l.locale)
            << l.locale << Question::Overwrite << (Qt::ALT | Qt::Key_O) << "yes" << l.overwrite;
    }
}

// Alt and the marked letter press the button, in either language.
void TestWindowServices::accessKeys() {
    QFETCH(QString, locale);
    QFETCH(Question, question);
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, answer);
    QFETCH(QStringList, buttons);
    // Installed before any box is made, so the captions and with them the access keys come from
    // this locale.
    const Translations translations{QLocale(locale)};
    PageWindow window;
    WindowServices services(window);
    window.show();
    // Access keys work only in an active window, so the program has to be in front before the box
    // opens.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto seen = answerNextBox(keys);
    const QString asked = QStringLiteral("question");
    QString answered;
    switch (question) {
        case Question::Close: {
            const auto choice = services.askStoreBeforeClose(asked);
            // The three choices become words so that one answer column can serve all the
            // questions.
            answered = choice == WindowServices::CloseChoice::Store     ? "store"
                       : choice == WindowServices::CloseChoice::Discard ? "don't store"
                                                                        : "cancel";
            break;
        }
        case Question::Discard:
            answered = services.askDiscard(asked) ? "yes" : "no";
            break;
        case Question::Overwrite:
            answered = services.askOverwrite(asked) ? "yes" : "no";
            break;
    }
    QCOMPARE(answered, answer);
    QStringList shown;
    // Index i means the same button in both lists. Cancel is left out by its role, as its caption
    // depends on Qt's translation.
    for (qsizetype i = 0; i < seen->buttons.size(); ++i)
        if (seen->standardButtons[i] != QMessageBox::Cancel) shown << seen->buttons[i];
    shown.sort();
    QCOMPARE(shown, buttons);
    // Its caption is not compared, but the button itself has to be there.
    QVERIFY(seen->standardButtons.contains(QMessageBox::Cancel));
}

void TestWindowServices::whileBusyShowsTheWaitCursor() {
    PageWindow window;
    WindowServices services(window);
    // -1 stands for no override cursor; Qt's cursor shapes start at 0, so the two cannot be
    // confused.
    const auto shape = [] {
        return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
    };
    QList<int> seen;
    // The function runs before whileBusy returns, so capturing locals by reference is sound.
    services.whileBusy([&] {
        seen << shape();
        services.whileBusy([&] { seen << shape(); });
        seen << shape();  // the inner run leaves the outer one's cursor up
    });
    // Three readings: before, during and after the inner run. The last one would be -1 if the
    // inner run took down the outer cursor.
    QCOMPARE(seen, QList<int>(3, Qt::WaitCursor));
    QCOMPARE(shape(), -1);

    // Out of memory in the middle of a load unwinds through it; the cursor goes all the same.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, services.whileBusy([] { throw std::bad_alloc(); }));
    // A cursor left behind by the exception would stay over the whole application, and would be
    // seen here.
    QCOMPARE(shape(), -1);
}

// Widgets, the clipboard and the override cursor need an application object, which this macro
// creates before the tests run.
QTEST_MAIN(TestWindowServices)
#include "tst_windowservices.moc"
