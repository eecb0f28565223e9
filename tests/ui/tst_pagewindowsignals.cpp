/*
 * Drives a PageWindow with simulated mouse, keyboard and close events and checks which signals it
 * emits, how often and in what order. Most tests attach a Heard to the window, which turns signals
 * into lines of text, so that comparing the whole list also catches any extra signal. The recorder
 * has to be connected before the action under test. WindowServices plays the program's side,
 * changing rows and pages from code.
 */
#include "LineBox.h"
#include "MemoBox.h"
#include "PageWindow.h"
#include "WindowServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// What the user does on the window, as the window's signals say it: in rows and pages.
class TestPageWindowSignals : public QObject {
    Q_OBJECT
private slots:
    void aboutToOpenOnceBeforeShow();
    // Qt Test pairs functions by name: a slot ending in _data fills the table, then its partner
    // runs once for each row.
    void userClicks_data();
    void userClicks();
    void clickOnPageAlreadyOn();
    void ctrlSIsStore_data();
    void ctrlSIsStore();
    void doubleClickEmptiesBox_data();
    void doubleClickEmptiesBox();
    void closeRequest_data();
    void closeRequest();
};

namespace {
// The row of each Copy button, Command1..Command15, and of each box, Text1..Text15.
constexpr int kRowOf[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 11, 12, 13, 14};

// What the window's signals said, in order: "copy 3", "double-click 15", "page 2", "store".
struct Heard {
    // The slots run directly inside the emission, so the list is complete as soon as a simulated
    // click returns. They capture this, so a Heard must stay at its address while the window can
    // still emit.
    explicit Heard(PageWindow& window) {
        QObject::connect(&window, &PageWindow::copyClicked,
                         [this](int row) { said << QStringLiteral("copy %1").arg(row); });
        QObject::connect(&window, &PageWindow::rowDoubleClicked,
                         [this](int row) { said << QStringLiteral("double-click %1").arg(row); });
        QObject::connect(&window, &PageWindow::pageClicked,
                         [this](int page) { said << QStringLiteral("page %1").arg(page); });
        QObject::connect(&window, &PageWindow::storeClicked,
                         [this] { said << QStringLiteral("store"); });
    }
    QStringList said;
};
// Who answers the window's close request.
enum class Receiver { None, Agrees, Refuses };

}  // namespace

// Lets a Receiver travel through a test table column. The macro specializes a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Receiver)

void TestPageWindowSignals::aboutToOpenOnceBeforeShow() {
    PageWindow window;
    WindowServices services(window);
    int opens = 0;
    // Starts as true so that only a run of the handler on a hidden window can make the later check
    // pass.
    bool visibleDuringOpen = true;
    QObject::connect(&window, &PageWindow::aboutToOpen, [&] {
        ++opens;
        visibleDuringOpen = window.isVisible();
        services.setRowText(1, "filled");
        services.turnPageOn(1);
    });
    // Connected before show(), so that it hears the page change made inside the aboutToOpen
    // handler.
    const Heard heard(window);
    QCOMPARE(opens, 0);
    window.show();
    QCOMPARE(opens, 1);
    QVERIFY(!visibleDuringOpen);
    QCOMPARE(heard.said, QStringList{"page 1"});
    QCOMPARE(services.rowText(1), QStringLiteral("filled"));
    // The application has no focus widget until one of its windows is active, so being exposed
    // would not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.copyButton(1));
    // Showing the window a second time must not announce an opening again.
    window.hide();
    window.show();
    QCOMPARE(opens, 1);
}

void TestPageWindowSignals::userClicks_data() {
    QTest::addColumn<QString>("said");
    // Numbers and rows part ways after 10: Command11 takes kRowOf[10] and expects "copy 15", while
    // Command12 expects "copy 11".
    for (int n = 1; n <= 15; ++n)
        QTest::addRow("Command%d", n) << QStringLiteral("copy %1").arg(kRowOf[n - 1]);
    QTest::newRow("Command16") << "store";
    for (int p = 1; p <= 5; ++p) QTest::addRow("Option%d", p) << QStringLiteral("page %1").arg(p);
}

// Each button says what it is, and nothing else speaks.
void TestPageWindowSignals::userClicks() {
    QFETCH(QString, said);
    // The row's tag doubles as the object name of the button to find.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    PageWindow window;
    const Heard heard(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* button = window.findChild<QAbstractButton*>(name);
    QVERIFY(button);
    // Aims near the left edge because a radio button reacts only over its indicator and label,
    // which the centre of a wide one can miss.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    QCOMPARE(heard.said, QStringList{said});
}

void TestPageWindowSignals::clickOnPageAlreadyOn() {
    PageWindow window;
    const Heard heard(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRadioButton* option = window.pageButton(4);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    // The second click changes no checked state, yet must be reported like the first.
    QCOMPARE(heard.said, (QStringList{"page 4", "page 4"}));
    QVERIFY(option->isChecked());
}

void TestPageWindowSignals::ctrlSIsStore_data() {
    QTest::addColumn<QString>("focus");
    for (int n = 1; n <= 15; ++n) QTest::newRow(qPrintable(QString("Text%1").arg(n))) << "";
    QTest::newRow("Command3") << "";
    QTest::newRow("Command16") << "";
    QTest::newRow("Option2") << "";
}

// From any control, as the store button itself does, and nothing else.
void TestPageWindowSignals::ctrlSIsStore() {
    const QString focus = QString::fromLatin1(QTest::currentDataTag());
    PageWindow window;
    const Heard heard(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* widget = window.findChild<QWidget*>(focus);
    QVERIFY(widget);
    widget->setFocus();
    // Focus can arrive late, so this polls before the keys are sent.
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save);
    QCOMPARE(heard.said, QStringList{"store"});
}

void TestPageWindowSignals::doubleClickEmptiesBox_data() {
    QTest::addColumn<int>("row");
    for (int n = 1; n <= 15; ++n) QTest::addRow("Text%d", n) << kRowOf[n - 1];
}

// The receiver empties the box it is told of; the word the box selected goes with the text.
void TestPageWindowSignals::doubleClickEmptiesBox() {
    QFETCH(int, row);
    PageWindow window;
    WindowServices services(window);
    const Heard heard(window);
    QObject::connect(&window, &PageWindow::rowDoubleClicked,
                     [&](int clicked) { services.setRowText(clicked, QString()); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    services.setRowText(row, "word other");
    auto* box = window.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(box);
    // On the first word, where the box's own handling selects that word.
    const bool memo = row == PageWindow::kMemoRow;
    // A scrolling editor gets its mouse events on its viewport, so the click goes there, not to
    // the frame.
    QWidget* target = memo ? window.memo()->viewport() : box;
    QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(heard.said, QStringList{QStringLiteral("double-click %1").arg(row)});
    QCOMPARE(services.rowText(row), QString());
    // The two kinds of box report a selection differently, the memo through its text cursor.
    if (memo)
        QVERIFY(!window.memo()->textCursor().hasSelection());
    else
        QVERIFY(!window.lineBox(row)->hasSelectedText());
}

void TestPageWindowSignals::closeRequest_data() {
    QTest::addColumn<Receiver>("receiver");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no receiver") << Receiver::None << true;
    QTest::newRow("receiver agrees") << Receiver::Agrees << true;
    QTest::newRow("receiver refuses") << Receiver::Refuses << false;
}

void TestPageWindowSignals::closeRequest() {
    QFETCH(Receiver, receiver);
    QFETCH(bool, closes);
    PageWindow window;
    int asked = 0;
    // With no receiver nothing is connected, so the window must close by itself and the count
    // stays at 0.
    if (receiver != Receiver::None)
        QObject::connect(&window, &PageWindow::closeRequested, [&](QCloseEvent* event) {
            ++asked;
            event->setAccepted(receiver == Receiver::Agrees);
        });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // close() delivers the event before it returns and reports whether it was accepted; a refusal
    // leaves the window visible.
    QCOMPARE(window.close(), closes);
    QCOMPARE(window.isVisible(), !closes);
    QCOMPARE(asked, receiver != Receiver::None ? 1 : 0);
}

QTEST_MAIN(TestPageWindowSignals)
#include "tst_pagewindowsignals.moc"
