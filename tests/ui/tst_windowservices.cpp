#include "LineBox.h"
#include "MemoBox.h"
#include "PageWindow.h"
#include "WindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class TestWindowServices : public QObject {
    Q_OBJECT
private slots:
    void boxInRow_data();
    void boxInRow();
    void loadRunsOnceBeforeShow();
    void turnOptionOnRaisesClick();
    void quietAndAllOff();
    void userClicks_data();
    void userClicks();
    void clickOnOptionAlreadyOn();
    void ctrlSIsStore_data();
    void ctrlSIsStore();
    void doubleClickEmptiesBox_data();
    void doubleClickEmptiesBox();
    void lineBreaksBecomeSpaces_data();
    void lineBreaksBecomeSpaces();
    void lineBoxHasNoLengthLimit();
    void memoLineBreaks_data();
    void memoLineBreaks();
    void clipboard();
    void closeRequest_data();
    void closeRequest();
    void askStoreBeforeClose_data();
    void askStoreBeforeClose();
    void twoAnswerQuestions_data();
    void twoAnswerQuestions();
    void whileBusyShowsTheWaitCursor();
};

namespace {
// Clicks a button of the next modal dialog once it is up; gives up after five seconds. Keeps
// the dialog's title and its buttons' texts, in the order of the buttons' roles.
void answerNextDialog(QMessageBox::StandardButton answer, QString* title,
                      QStringList* buttons = nullptr) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            *title = box->windowTitle();
            if (buttons)
                for (QMessageBox::StandardButton b :
                     {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                    *buttons << (box->button(b) ? box->button(b)->text() : QString());
            box->button(answer)->click();
        }
        if (box || deadline->hasExpired()) timer->deleteLater();
    });
    timer->start(10);
}

// The next modal message box as seen, answered with a click on a button or with a key.
struct SeenBox {
    QString title;
    QString text;
    QString defaultButton;
    QStringList buttons;
};
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(u'&') == text) return button;
    return nullptr;
}

void answerNextBox(const QString& answer, SeenBox* seen) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
            for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
            if (answer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (QAbstractButton* button = buttonNamed(box, answer))
                button->click();
            else
                box->reject();  // no such button: the test fails on the answer, not a hang
        }
        if (box || deadline->hasExpired()) timer->deleteLater();
    });
    timer->start(10);
}
}  // namespace

void TestWindowServices::boxInRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("box");
    const int boxes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 11};
    for (int row = 1; row <= 15; ++row) QTest::addRow("row %d", row) << row << boxes[row - 1];
}

void TestWindowServices::boxInRow() {
    QFETCH(int, row);
    QFETCH(int, box);
    QCOMPARE(WindowServices::boxInRow(row), box);
    // And that box really stands in that row on the window.
    PageWindow form;
    auto* w = form.findChild<QWidget*>(QStringLiteral("Text%1").arg(box));
    QVERIFY(w);
    QCOMPARE(w->y(), 24 * row);
}

void TestWindowServices::loadRunsOnceBeforeShow() {
    PageWindow form;
    WindowServices toolkit(form);
    int loads = 0;
    bool visibleDuringLoad = true;
    toolkit.onLoad([&] {
        ++loads;
        visibleDuringLoad = form.isVisible();
        toolkit.setBoxText(1, "filled");
        toolkit.turnOptionOn(1);
    });
    int clicks = 0;
    toolkit.onClick("Option1", [&] { ++clicks; });
    QCOMPARE(loads, 0);
    form.show();
    QCOMPARE(loads, 1);
    QVERIFY(!visibleDuringLoad);
    QCOMPARE(clicks, 1);
    QCOMPARE(toolkit.boxText(1), QStringLiteral("filled"));
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.command(1));
    form.hide();
    form.show();
    QCOMPARE(loads, 1);
}

void TestWindowServices::turnOptionOnRaisesClick() {
    PageWindow form;
    WindowServices toolkit(form);
    QList<int> clicked;
    QList<int> onDuringClick;
    for (int page = 1; page <= 5; ++page)
        toolkit.onClick(QStringLiteral("Option%1").arg(page), [&, page] {
            clicked << page;
            for (int p = 1; p <= 5; ++p)
                if (toolkit.isOptionOn(p)) onDuringClick << p;
        });
    toolkit.turnOptionOn(3);
    QCOMPARE(clicked, QList<int>{3});
    QCOMPARE(onDuringClick, QList<int>{3});
    toolkit.turnOptionOn(5);
    toolkit.turnOptionOn(5);
    QCOMPARE(clicked, (QList<int>{3, 5, 5}));
    QCOMPARE(onDuringClick, (QList<int>{3, 5, 5}));
    QVERIFY(!toolkit.isOptionOn(3));
}

void TestWindowServices::quietAndAllOff() {
    PageWindow form;
    WindowServices toolkit(form);
    int clicks = 0;
    for (int page = 1; page <= 5; ++page)
        toolkit.onClick(QStringLiteral("Option%1").arg(page), [&] { ++clicks; });
    toolkit.turnOptionOnQuietly(2);
    QVERIFY(toolkit.isOptionOn(2));
    toolkit.turnOptionOnQuietly(4);
    QVERIFY(toolkit.isOptionOn(4));
    QVERIFY(!toolkit.isOptionOn(2));
    toolkit.turnAllOptionsOff();
    for (int page = 1; page <= 5; ++page) QVERIFY(!toolkit.isOptionOn(page));
    QCOMPARE(clicks, 0);
    // The group is exclusive again afterwards.
    toolkit.turnOptionOnQuietly(1);
    toolkit.turnOptionOnQuietly(2);
    QVERIFY(!toolkit.isOptionOn(1));
    QVERIFY(toolkit.isOptionOn(2));
}

void TestWindowServices::userClicks_data() {
    QTest::addColumn<QString>("name");
    for (int n = 1; n <= 16; ++n) QTest::newRow(qPrintable(QString("Command%1").arg(n))) << "";
    for (int p = 1; p <= 5; ++p) QTest::newRow(qPrintable(QString("Option%1").arg(p))) << "";
}

void TestWindowServices::userClicks() {
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    PageWindow form;
    WindowServices toolkit(form);
    QStringList clicked;
    for (int n = 1; n <= 16; ++n) {
        const QString other = QStringLiteral("Command%1").arg(n);
        toolkit.onClick(other, [&clicked, other] { clicked << other; });
    }
    for (int p = 1; p <= 5; ++p) {
        const QString other = QStringLiteral("Option%1").arg(p);
        toolkit.onClick(other, [&clicked, other] { clicked << other; });
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* button = form.findChild<QAbstractButton*>(name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    QCOMPARE(clicked, QStringList{name});
}

void TestWindowServices::clickOnOptionAlreadyOn() {
    PageWindow form;
    WindowServices toolkit(form);
    int clicks = 0;
    toolkit.onClick("Option4", [&] { ++clicks; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRadioButton* option = form.option(4);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
    QCOMPARE(clicks, 2);
    QVERIFY(toolkit.isOptionOn(4));
}

void TestWindowServices::ctrlSIsStore_data() {
    QTest::addColumn<QString>("focus");
    for (int n = 1; n <= 15; ++n) QTest::newRow(qPrintable(QString("Text%1").arg(n))) << "";
    QTest::newRow("Command3") << "";
    QTest::newRow("Command16") << "";
    QTest::newRow("Option2") << "";
}

// From any control, as the store button itself does, and nothing else.
void TestWindowServices::ctrlSIsStore() {
    const QString focus = QString::fromLatin1(QTest::currentDataTag());
    PageWindow form;
    WindowServices toolkit(form);
    QStringList clicked;
    for (int n = 1; n <= 16; ++n) {
        const QString name = QStringLiteral("Command%1").arg(n);
        toolkit.onClick(name, [&clicked, name] { clicked << name; });
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* widget = form.findChild<QWidget*>(focus);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save);
    QCOMPARE(clicked, QStringList{QStringLiteral("Command16")});
}

void TestWindowServices::doubleClickEmptiesBox_data() {
    QTest::addColumn<int>("box");
    QTest::newRow("line box Text1") << 1;
    QTest::newRow("line box Text12") << 12;
    QTest::newRow("memo Text11") << 11;
}

void TestWindowServices::doubleClickEmptiesBox() {
    QFETCH(int, box);
    PageWindow form;
    WindowServices toolkit(form);
    int doubleClicks = 0;
    toolkit.onDoubleClick(QStringLiteral("Text%1").arg(box), [&] {
        ++doubleClicks;
        toolkit.setBoxText(box, QString());
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    toolkit.setBoxText(box, "word other");
    // On the first word, where the box's own handling selects that word.
    QWidget* target =
        box == 11 ? form.memo()->viewport() : static_cast<QWidget*>(form.lineBox(box));
    QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(toolkit.boxText(box), QString());
    if (box == 11)
        QVERIFY(!form.memo()->textCursor().hasSelection());
    else
        QVERIFY(!form.lineBox(box)->hasSelectedText());
}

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
    PageWindow form;
    WindowServices toolkit(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    LineBox* line = form.lineBox(5);
    toolkit.setBoxText(5, "[]");
    line->setFocus();
    line->setCursorPosition(1);
    if (drop) {
        QMimeData data;
        data.setText(inserted);
        const QPointF at(line->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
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
    QCOMPARE(toolkit.boxText(5), expected);
    // The cursor stays behind what came in.
    QCOMPARE(line->cursorPosition(), expected.size() - 1);
}

void TestWindowServices::lineBoxHasNoLengthLimit() {
    PageWindow form;
    WindowServices toolkit(form);
    const QString longLine(100000, u'あ');
    toolkit.setBoxText(7, longLine);
    QCOMPARE(toolkit.boxText(7), longLine);
}

void TestWindowServices::memoLineBreaks_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("lines");
    QTest::newRow("CR LF") << "one\r\ntwo\r\n\r\nfour"
                           << "one\r\ntwo\r\n\r\nfour" << 4;
    QTest::newRow("lone LF") << "one\ntwo"
                             << "one\r\ntwo" << 2;
    QTest::newRow("trailing break") << "one\r\n"
                                    << "one\r\n"
                                    << 2;
    QTest::newRow("empty") << ""
                           << "" << 1;
    QTest::newRow("no-break space kept") << "a\u00a0b\r\nc"
                                         << "a\u00a0b\r\nc" << 2;
    QTest::newRow("leading break") << "\r\none"
                                   << "\r\none" << 2;
    QTest::newRow("breaks only") << "\r\n\r\n"
                                 << "\r\n\r\n"
                                 << 3;
    // Lines of every length from 0 to 40, so that breaks fall at every place in the blocks the
    // text is copied in.
    QStringList lines;
    for (int length = 0; length <= 40; ++length)
        lines << QString(length, QChar(u'a' + length % 26));
    const QString many = lines.join(QLatin1String("\r\n"));
    QTest::newRow("lines of every length") << many << many << int(lines.size());
}

void TestWindowServices::memoLineBreaks() {
    QFETCH(QString, given);
    QFETCH(QString, taken);
    QFETCH(int, lines);
    PageWindow form;
    WindowServices toolkit(form);
    toolkit.setBoxText(11, given);
    QCOMPARE(form.memo()->document()->blockCount(), lines);
    QCOMPARE(toolkit.boxText(11), taken);
}

void TestWindowServices::clipboard() {
    PageWindow form;
    WindowServices toolkit(form);
    QClipboard* clipboard = QGuiApplication::clipboard();
    toolkit.putClipboardText("first\r\nsecond\r\n");
    QCOMPARE(clipboard->text(), QStringLiteral("first\nsecond\n"));
    QVERIFY(clipboard->mimeData()->hasText());
    QVERIFY(!clipboard->mimeData()->hasHtml());
    toolkit.putClipboardText("日本語 text");
    QCOMPARE(clipboard->text(), QStringLiteral("日本語 text"));
    toolkit.clearClipboard();
    QCOMPARE(clipboard->text(), QString());
}

void TestWindowServices::closeRequest_data() {
    QTest::addColumn<int>("answer");  // -1: no handler
    QTest::addColumn<bool>("closes");
    QTest::newRow("no handler") << -1 << true;
    QTest::newRow("handler agrees") << 1 << true;
    QTest::newRow("handler refuses") << 0 << false;
}

void TestWindowServices::closeRequest() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    PageWindow form;
    WindowServices toolkit(form);
    int asked = 0;
    if (answer >= 0) toolkit.onCloseRequest([&] { return ++asked, answer == 1; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.close(), closes);
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(asked, answer >= 0 ? 1 : 0);
}

void TestWindowServices::askStoreBeforeClose_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("choice");
    QTest::newRow("store") << int(QMessageBox::Save) << int(WindowServices::CloseChoice::Store);
    QTest::newRow("discard") << int(QMessageBox::Discard)
                             << int(WindowServices::CloseChoice::Discard);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(WindowServices::CloseChoice::Cancel);
}

void TestWindowServices::askStoreBeforeClose() {
    QFETCH(int, button);
    QFETCH(int, choice);
    PageWindow form;
    WindowServices toolkit(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString title;
    QStringList buttons;
    answerNextDialog(QMessageBox::StandardButton(button), &title, &buttons);
    QCOMPARE(int(toolkit.askStoreBeforeClose("Store page 1?")), choice);
    QCOMPARE(title, QStringLiteral("Vantrelix"));
    // Named like the window's store button, not "Save".
    QCOMPARE(buttons, (QStringList{"Store", "Don't Store", "Cancel"}));
}

void TestWindowServices::twoAnswerQuestions_data() {
    QTest::addColumn<bool>("discardQuestion");  // false: the overwrite question
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesAhead");
    for (const bool discard : {true, false}) {
        const char* yes = discard ? "Discard" : "Overwrite";
        QTest::addRow("%s", yes) << discard << yes << true;
        QTest::addRow("%s: Cancel", yes) << discard << "Cancel" << false;
        QTest::addRow("%s: Escape", yes) << discard << "Escape" << false;
        QTest::addRow("%s: Return takes the default", yes) << discard << "Return" << false;
    }
}

void TestWindowServices::twoAnswerQuestions() {
    QFETCH(bool, discardQuestion);
    QFETCH(QString, answer);
    QFETCH(bool, goesAhead);
    PageWindow form;
    WindowServices toolkit(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SeenBox seen;
    answerNextBox(answer, &seen);
    const QString question = QStringLiteral("Go ahead?");
    QCOMPARE(discardQuestion ? toolkit.askDiscard(question) : toolkit.askOverwrite(question),
             goesAhead);
    QCOMPARE(seen.title, QStringLiteral("Vantrelix"));
    QCOMPARE(seen.text, question);
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(seen.defaultButton.remove(u'&'), QStringLiteral("Cancel"));
}

void TestWindowServices::whileBusyShowsTheWaitCursor() {
    PageWindow form;
    WindowServices toolkit(form);
    const auto shape = [] {
        return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
    };
    QList<int> seen;
    toolkit.whileBusy([&] {
        seen << shape();
        toolkit.whileBusy([&] { seen << shape(); });
        seen << shape();  // the inner run leaves the outer one's cursor up
    });
    QCOMPARE(seen, QList<int>(3, Qt::WaitCursor));
    QCOMPARE(shape(), -1);

    // Out of memory in the middle of a load unwinds through it; the cursor goes all the same.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, toolkit.whileBusy([] { throw std::bad_alloc(); }));
    QCOMPARE(shape(), -1);
}

QTEST_MAIN(TestWindowServices)
#include "tst_windowservices.moc"
