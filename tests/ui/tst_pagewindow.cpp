#include "ActionNote.h"
#include "ButtonFont.h"
#include "FontFamilyNames.h"
#include "LayoutTable.h"
#include "PageWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <climits>
#include <string_view>

// The window as laid out in advance: every control against the layout's own figures.
class TestPageWindow : public QObject {
    Q_OBJECT
private slots:
    void control_data();
    void control();
    void window();
    void controlsDoNotOverlap();
    void tabOrder_data();
    void tabOrder();
    void memoBox();
    void accessibleWindow();
    void lineBoxTakesNoEnter();
    void pageCaptionsFit();
    void commandCaptionsFit();
    void notesFit_data();
    void notesFit();
    void highDpiScaling();
};

namespace {
// Screen order. Where each control stands comes from the layout table; what it is, what it
// shows and what a screen reader calls it are written out here.
struct Row {
    const char* name;
    const char* kind;
    const char* caption;
    const char* accessibleName;
};
const Row kRows[] = {
    // clang-format off
    {"Option1", "option", "1", "Page 1"},
    {"Option2", "option", "2", "Page 2"},
    {"Option3", "option", "3", "Page 3"},
    {"Option4", "option", "4", "Page 4"},
    {"Option5", "option", "5", "Page 5"},
    {"Command1", "push", "Copy", "Copy line 1"},
    {"Text1", "line", "Text1", "Line 1"},
    {"Command2", "push", "Copy", "Copy line 2"},
    {"Text2", "line", "Text2", "Line 2"},
    {"Command3", "push", "Copy", "Copy line 3"},
    {"Text3", "line", "Text3", "Line 3"},
    {"Command4", "push", "Copy", "Copy line 4"},
    {"Text4", "line", "Text4", "Line 4"},
    {"Command5", "push", "Copy", "Copy line 5"},
    {"Text5", "line", "Text5", "Line 5"},
    {"Command6", "push", "Copy", "Copy line 6"},
    {"Text6", "line", "Text6", "Line 6"},
    {"Command7", "push", "Copy", "Copy line 7"},
    {"Text7", "line", "Text7", "Line 7"},
    {"Command8", "push", "Copy", "Copy line 8"},
    {"Text8", "line", "Text8", "Line 8"},
    {"Command9", "push", "Copy", "Copy line 9"},
    {"Text9", "line", "Text9", "Line 9"},
    {"Command10", "push", "Copy", "Copy line 10"},
    {"Text10", "line", "Text10", "Line 10"},
    {"Command12", "push", "Copy", "Copy line 11"},
    {"Text12", "line", "Text10", "Line 11"},
    {"Command13", "push", "Copy", "Copy line 12"},
    {"Text13", "line", "Text10", "Line 12"},
    {"Command14", "push", "Copy", "Copy line 13"},
    {"Text14", "line", "Text10", "Line 13"},
    {"Command15", "push", "Copy", "Copy line 14"},
    {"Text15", "line", "Text10", "Line 14"},
    {"Command11", "push", "Copy", "Copy memo"},
    {"Text11", "memo", "Text11", "Memo"},
    {"Command16", "push", "記憶", "記憶 (store the page)"},
    // clang-format on
};

// Tab index 0 to 35, then round to the start.
const char* const kTabChain[] = {
    "Command1",  "Text1",     "Text2",     "Text3",     "Text4",     "Text5",    "Text6",
    "Text7",     "Text8",     "Text9",     "Text10",    "Text11",    "Command2", "Command3",
    "Command4",  "Command5",  "Command6",  "Command7",  "Command8",  "Command9", "Command10",
    "Command11", "Command12", "Command13", "Command14", "Command15", "Text12",   "Text13",
    "Text14",    "Text15",    "Command16", "Option1",   "Option2",   "Option3",  "Option4",
    "Option5",   "Command1"};

QWidget* child(const PageWindow& window, const QString& name) {
    return window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// The window's direct children but the note.
QList<QWidget*> controls(const PageWindow& window) {
    auto children = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    children.removeOne(window.note());
    return children;
}

QString captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return {};
}
}  // namespace

void TestPageWindow::control_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("accessibleName");
    for (const Row& r : kRows) {
        const auto control = std::find_if(
            kLayoutTable.begin(), kLayoutTable.end(),
            [&](const ControlLayout& c) { return c.name == std::string_view(r.name); });
        QVERIFY2(control != kLayoutTable.end(), r.name);
        QTest::newRow(r.name) << r.kind << QString::fromUtf8(r.caption) << control->geometry()
                              << r.accessibleName;
    }
}

void TestPageWindow::control() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QString, accessibleName);
    PageWindow window;
    QWidget* w = child(window, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);

    const char* const expectedClass = kind == "option" ? "QRadioButton"
                                      : kind == "push" ? "QPushButton"
                                      : kind == "line" ? "QLineEdit"
                                                       : "QPlainTextEdit";
    QVERIFY2(w->inherits(expectedClass), w->metaObject()->className());
    QCOMPARE(captionOf(w), caption);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->accessibleName(), accessibleName);
    QVERIFY(w->isEnabled());
    QVERIFY(w->focusPolicy() & Qt::TabFocus);

    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->shortcut().isEmpty());
        const QFont font = button->font();
        // 8.25 points, or smaller where the face's line is too tall for the buttons.
        QFont drawnFor = font;
        drawnFor.setPointSizeF(8.25);
        QVERIFY(QFontInfo(font).pixelSize() <= QFontInfo(drawnFor).pixelSize());
        if (font.pixelSize() < 0) QCOMPARE(font.pointSizeF(), 8.25);
        QCOMPARE(font.weight(), QFont::Weight(400));
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
        // "ＭＳ Ｐゴシック" where installed, else a Japanese gothic standing in for it, asked for
        // by the name Qt lists it under, so that Qt has nothing left to substitute.
        const QStringList chain = ButtonFont::names() + ButtonFont::substitutes();
        const QStringList names = Platform::FontFamilyNames::of(font.family());
        QVERIFY2(std::any_of(names.begin(), names.end(),
                             [&](const QString& name) { return chain.contains(name); }),
                 qPrintable(font.family()));
        const QString resolved = QFontInfo(font).family();
        QCOMPARE(resolved.toCaseFolded(), font.family().toCaseFolded());
        QVERIFY(QFontDatabase::writingSystems(resolved).contains(QFontDatabase::Japanese));
        const bool ownFamily = !Platform::FontFamilyNames::of(ButtonFont::family()).isEmpty();
        if (!ownFamily && !Platform::FontFamilyNames::of(QStringLiteral("IPAPGothic")).isEmpty())
            QVERIFY2(names.contains(QStringLiteral("IPAPGothic")), qPrintable(resolved));
    } else {
        QVERIFY(!w->testAttribute(Qt::WA_SetFont));
        QCOMPARE(w->font(), window.font());
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        QVERIFY(!line->isReadOnly());
        QCOMPARE(line->maxLength(), INT_MAX);
        QCOMPARE(line->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) QVERIFY(!memo->isReadOnly());
}

void TestPageWindow::window() {
    PageWindow window;
    // The name tests and accessibility tools know the window by.
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantrelix"));
    QVERIFY(window.isWindow());
    QCOMPARE(window.size(), QSize(188, 438));
    QCOMPARE(window.minimumSize(), QSize(188, 438));
    QCOMPARE(window.maximumSize(), QSize(188, 438));
    QCOMPARE(window.pos(), QPoint(4, 23));
    QVERIFY(!window.windowIcon().isNull());

    // All 36 controls and the note after an action, hidden until then, and nothing else stand
    // directly on the window.
    const auto children = controls(window);
    QCOMPARE(children.size(), std::size(kRows));
    QCOMPARE(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly),
             children + QList<QWidget*>{window.note()});
    QVERIFY(!window.note()->isVisible());
    for (const Row& r : kRows) QVERIFY2(child(window, r.name), r.name);

    const auto options = window.findChildren<QRadioButton*>();
    QCOMPARE(options.size(), 5);
    for (auto* option : options) QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
}

void TestPageWindow::controlsDoNotOverlap() {
    PageWindow window;
    const auto children = controls(window);
    for (qsizetype i = 0; i < children.size(); ++i) {
        QVERIFY(window.rect().contains(children[i]->geometry()));
        for (qsizetype j = i + 1; j < children.size(); ++j)
            QVERIFY2(!children[i]->geometry().intersects(children[j]->geometry()),
                     qPrintable(children[i]->objectName() + " / " + children[j]->objectName()));
    }
}

void TestPageWindow::tabOrder_data() {
    QTest::addColumn<int>("pageOn");
    QTest::newRow("no page on") << 0;
    QTest::newRow("page 3 on") << 3;
}

void TestPageWindow::tabOrder() {
    QFETCH(int, pageOn);
    PageWindow window;
    if (pageOn) window.pageButton(pageOn)->setChecked(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QApplication::focusWidget(), child(window, "Command1"));

    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < int(std::size(kTabChain)); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QStringList expected;
    for (const char* name : kTabChain) expected << name;
    QCOMPARE(visited, expected);
    // The same chain backwards, round the group of page selectors too.
    for (int i = int(std::size(kTabChain)) - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(kTabChain[i]));
    }
}

void TestPageWindow::memoBox() {
    PageWindow window;
    auto* memo = qobject_cast<QPlainTextEdit*>(child(window, "Text11"));
    QVERIFY(memo);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Present with almost no text, and long lines scroll instead of wrapping.
    QVERIFY(memo->horizontalScrollBar()->isVisible());
    QVERIFY(memo->verticalScrollBar()->isVisible());
    memo->setPlainText(QString(200, u'x'));
    QCOMPARE(memo->document()->lineCount(), 1);
    QVERIFY(memo->horizontalScrollBar()->maximum() > 0);

    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "y");
    QCOMPARE(memo->document()->blockCount(), 2);
}

// What AT-SPI and UI Automation are told: the window is an application's frame (Qt's Window
// role), not a filler, and the memo's scroll bars say whose they are.
void TestPageWindow::accessibleWindow() {
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* const frame = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(frame);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Vantrelix"));
    // Its controls are still its children, in the window's order.
    QAccessibleInterface* const memo =
        QAccessible::queryAccessibleInterface(child(window, "Text11"));
    QVERIFY(frame->indexOfChild(memo) >= 0);
    QCOMPARE(memo->parent(), frame);

    auto* const box = qobject_cast<QPlainTextEdit*>(child(window, "Text11"));
    const struct {
        QScrollBar* bar;
        const char* name;
    } bars[] = {{box->horizontalScrollBar(), "Memo horizontal"},
                {box->verticalScrollBar(), "Memo vertical"}};
    for (const auto& [bar, name] : bars) {
        QAccessibleInterface* const scroll = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(scroll->role(), QAccessible::ScrollBar);
        QCOMPARE(scroll->text(QAccessible::Name), QString::fromLatin1(name));
    }
}

void TestPageWindow::lineBoxTakesNoEnter() {
    PageWindow window;
    auto* line = qobject_cast<QLineEdit*>(child(window, "Text3"));
    QVERIFY(line);
    line->setText("ab");
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClicks(line, "c");
    QCOMPARE(line->text(), QStringLiteral("abc"));
}

// Run once more with QT_SCALE_FACTOR=2: the layout stays in logical pixels and the window
// grows on the device.
void TestPageWindow::pageCaptionsFit() {
    // The selectors are narrow; the platform style's gap after the circle would cut the digit.
    PageWindow window;
    for (int page = 1; page <= PageWindow::kPageCount; ++page) {
        QRadioButton* option = window.pageButton(page);
        QStyleOptionButton styleOption;
        styleOption.initFrom(option);
        styleOption.text = option->text();
        const QRect label =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &styleOption, option);
        QVERIFY2(label.right() < option->width(), qPrintable(option->objectName()));
        QVERIFY2(label.width() >= option->fontMetrics().boundingRect(option->text()).width(),
                 qPrintable(QStringLiteral("%1: %2 px for the caption")
                                .arg(option->objectName())
                                .arg(label.width())));
    }
}

void TestPageWindow::commandCaptionsFit() {
#ifdef Q_OS_WIN
    // The native style is the one whose content margins leave too little room; a missing
    // plugin would fall back to the classic style and let this pass unseen.
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windowsvista"));
#endif
    PageWindow window;
    QList<QPushButton*> buttons{window.storeButton()};
    for (int row = 1; row <= PageWindow::kRowCount; ++row) buttons << window.copyButton(row);
    for (QPushButton* button : buttons) {
        QStyleOptionButton styleOption;
        styleOption.initFrom(button);
        styleOption.text = button->text();
        const QRect label =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &styleOption, button);
        const int caption = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(label.left() >= 0 && label.right() < button->width(),
                 qPrintable(button->objectName()));
        QVERIFY2(label.width() >= caption,
                 qPrintable(QStringLiteral("%1 (%2): %3 px for a %4 px caption")
                                .arg(button->objectName(), button->style()->name())
                                .arg(label.width())
                                .arg(caption)));
    }
}

void TestPageWindow::notesFit_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The paste's notes, with the longest title they name (24 characters).
    const QString title = QStringLiteral("Weekly report 2026-12 - ") + QStringLiteral("…");
    const QString japanese = QStringLiteral("週報テンプレート（営業部・第三四半期用）最新版…");
    QTest::newRow("short") << 3 << QStringLiteral("Copied row 3");
    QTest::newRow("pasted, English") << 3 << QStringLiteral("Pasted row 3 into 「%1」").arg(title);
    QTest::newRow("closed, English, last row")
        << 14
        << QStringLiteral(
               "Copied row 14, not pasted: 「%1」 has closed. The text is on the "
               "clipboard.")
               .arg(title);
    QTest::newRow("pasted, Japanese")
        << 1 << QStringLiteral("行 1 を「%1」に貼り付けました").arg(japanese);
    QTest::newRow("no focus, Japanese, memo")
        << PageWindow::kMemoRow
        << QStringLiteral(
               "メモをコピーしましたが、貼り付けていません:「%1」がフォーカスを受け取り"
               "ませんでした。テキストはクリップボードにあります。")
               .arg(japanese);
}

// A note wider than the window comes in lines within it, every word shown.
void TestPageWindow::notesFit() {
    QFETCH(int, row);
    QFETCH(QString, text);
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ActionNote* const note = window.note();
    note->showBeside(window.copyButton(row), text);
    QVERIFY(note->isVisible());
    QVERIFY2(window.rect().contains(note->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in a window %5 wide")
                            .arg(note->x())
                            .arg(note->y())
                            .arg(note->width())
                            .arg(note->height())
                            .arg(window.width())));
    const QRect room = note->contentsRect().marginsRemoved(QMargins(2, 2, 2, 2));
    const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, room.width(), INT_MAX),
                                                          Qt::TextWordWrap, text);
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 needed, %3x%4 given")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height())));
    // A short one stays on one line beside its button.
    if (note->fontMetrics().horizontalAdvance(text) < window.width() / 2)
        QVERIFY(note->geometry().left() > window.copyButton(row)->geometry().right());
}

void TestPageWindow::highDpiScaling() {
    const qreal factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), factor);
    QCOMPARE(child(window, "Text11")->geometry(), QRect(48, 360, 137, 73));
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.size(), QSize(qRound(188 * factor), qRound(438 * factor)));
}

QTEST_MAIN(TestPageWindow)
#include "tst_pagewindow.moc"
