#include "ActionNote.h"
#include "ButtonFont.h"
#include "FontFamilyNames.h"
#include "LayoutTable.h"
#include "LineBox.h"
#include "MemoBox.h"
#include "PageOptionStyle.h"
#include "PageWindow.h"
#include "WindowServices.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>

#include <cstdlib>

#include <algorithm>
#include <climits>
#include <string_view>

using namespace Qt::StringLiterals;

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
    void noteIsAnnounced();
    void lineBoxTakesNoEnter();
    void pageCaptionsFit_data();
    void pageCaptionsFit();
    void keyboardAccess();
    void pageShownIsAnnounced();
    void lineBoxShowsItsStartWhenLeft_data();
    void lineBoxShowsItsStartWhenLeft();
    void notesHideNothing_data();
    void notesHideNothing();
    void commandCaptionsFit();
    void notesFit_data();
    void notesFit();
    void highDpiScaling();
};

namespace {
// Screen order. Where each control stands comes from the layout table; what it is, what it
// shows and what a screen reader calls it are written out here. The selectors' digits are their
// access keys.
struct Row {
    const char* name;
    const char* kind;
    const char* caption;
    const char* accessibleName;
};
const Row kRows[] = {
    // clang-format off
    {"Option1", "option", "&1", "Page 1 of 5"},
    {"Option2", "option", "&2", "Page 2 of 5"},
    {"Option3", "option", "&3", "Page 3 of 5"},
    {"Option4", "option", "&4", "Page 4 of 5"},
    {"Option5", "option", "&5", "Page 5 of 5"},
    {"Command1", "push", "Copy", "Copy row 1"},
    {"Text1", "line", "Text1", "Row 1"},
    {"Command2", "push", "Copy", "Copy row 2"},
    {"Text2", "line", "Text2", "Row 2"},
    {"Command3", "push", "Copy", "Copy row 3"},
    {"Text3", "line", "Text3", "Row 3"},
    {"Command4", "push", "Copy", "Copy row 4"},
    {"Text4", "line", "Text4", "Row 4"},
    {"Command5", "push", "Copy", "Copy row 5"},
    {"Text5", "line", "Text5", "Row 5"},
    {"Command6", "push", "Copy", "Copy row 6"},
    {"Text6", "line", "Text6", "Row 6"},
    {"Command7", "push", "Copy", "Copy row 7"},
    {"Text7", "line", "Text7", "Row 7"},
    {"Command8", "push", "Copy", "Copy row 8"},
    {"Text8", "line", "Text8", "Row 8"},
    {"Command9", "push", "Copy", "Copy row 9"},
    {"Text9", "line", "Text9", "Row 9"},
    {"Command10", "push", "Copy", "Copy row 10"},
    {"Text10", "line", "Text10", "Row 10"},
    {"Command12", "push", "Copy", "Copy row 11"},
    {"Text12", "line", "Text10", "Row 11"},
    {"Command13", "push", "Copy", "Copy row 12"},
    {"Text13", "line", "Text10", "Row 12"},
    {"Command14", "push", "Copy", "Copy row 13"},
    {"Text14", "line", "Text10", "Row 13"},
    {"Command15", "push", "Copy", "Copy row 14"},
    {"Text15", "line", "Text10", "Row 14"},
    {"Command11", "push", "Copy", "Copy memo"},
    {"Text11", "memo", "Text11", "Memo"},
    {"Command16", "push", "記憶", "Store page (記憶)"},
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
// Where two images of one size differ, from column from on.
QRect changed(const QImage& a, const QImage& b, int from = 0) {
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = from; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) area |= QRect(x, y, 1, 1);
    return area;
}

// The ink of text drawn alone, in device pixels.
QRect ink(const QString& text, const QFont& font, qreal ratio) {
    QImage image(QSize(64, 64) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(16, 40), text);
    painter.end();
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    return changed(image, blank);
}

QStyleOptionButton* optionOf(const QRadioButton* button) {
    static QStyleOptionButton option;
    option = QStyleOptionButton();
    option.initFrom(button);
    option.text = button->text();
    return &option;
}

// Breeze's figures: a 20-pixel circle and a gap of 4 after it, and a label placed by them.
class WideCircleStyle : public QProxyStyle {
public:
    WideCircleStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
            return 20;
        if (metric == PM_RadioButtonLabelSpacing) return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_RadioButtonContents) return option->rect.adjusted(24, 0, 0, 0);
        if (element == SE_RadioButtonIndicator)
            return QRect(option->rect.left(), option->rect.center().y() - 10, 20, 20);
        return QProxyStyle::subElementRect(element, option, widget);
    }
};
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
        // Ctrl+S is 記憶's, so that screen readers say it with the button.
        QCOMPARE(button->shortcut(), button == window.storeButton()
                                         ? QKeySequence(QKeySequence::Save)
                                         : QKeySequence());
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
    // Where the window always started, when the screen has room for it and its title bar.
    const QRect area = window.screen()->availableGeometry();
    if (area.height() >= 438 + 41)
        QCOMPARE(window.pos(), area.topLeft() + QPoint(4, 23));
    else
        QCOMPARE(window.pos().y(), area.top());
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
namespace {
QList<QPair<QObject*, QString>> announcements;
void recordAnnouncement(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        announcements.append(
            {event->object(), static_cast<QAccessibleAnnouncementEvent*>(event)->message()});
#else
    Q_UNUSED(event);
#endif
}
}  // namespace

void TestPageWindow::noteIsAnnounced() {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QSKIP("Qt has announcements (UI Automation notifications on Windows) since 6.8");
#endif
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    announcements.clear();
    QAccessible::installUpdateHandler(recordAnnouncement);
    // Twice the same words: the second is heard too.
    window.showNote(PageWindow::kMemoRow, QStringLiteral("Stored page 1"));
    window.showNote(PageWindow::kMemoRow, QStringLiteral("Stored page 1"));
    QAccessible::installUpdateHandler(nullptr);
    const QPair<QObject*, QString> heard{window.note(), QStringLiteral("Stored page 1")};
    QCOMPARE(announcements, (QList<QPair<QObject*, QString>>{heard, heard}));
}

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

void TestPageWindow::pageCaptionsFit_data() {
    QTest::addColumn<QString>("style");
    // Every style here (Breeze where KDE's is installed), and one with Breeze's sizes, whose
    // label goes where its own figures say.
    for (const QString& key : QStyleFactory::keys()) QTest::newRow(qPrintable(key)) << key;
    QTest::newRow("wide circle") << QString();
}

// The selectors are narrow; a style's circle and the gap after it would cut the digit. Seen by
// pixels: the ink the digit adds to the selector is all of the digit's. Run once more with
// QT_SCALE_FACTOR=2.
void TestPageWindow::pageCaptionsFit() {
    QFETCH(QString, style);
    PageWindow window;
    PageOptionStyle pageStyle(style.isEmpty() ? new WideCircleStyle : QStyleFactory::create(style));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int page = 1; page <= PageWindow::kPageCount; ++page) {
        QRadioButton* const option = window.pageButton(page);
        option->setStyle(&pageStyle);
        const QImage shown = option->grab().toImage();
        // The same selector with its digit in the background's colour.
        const QPalette palette = option->palette();
        QPalette hidden = palette;
        hidden.setColor(QPalette::WindowText, palette.color(QPalette::Window));
        hidden.setColor(QPalette::ButtonText, palette.color(QPalette::Window));
        option->setPalette(hidden);
        const QImage bare = option->grab().toImage();
        option->setPalette(palette);
        // Right of the circle, which some styles draw in the text's colour too; a digit drawn
        // over the circle shows less there.
        const QRect circle =
            pageStyle.subElementRect(QStyle::SE_RadioButtonIndicator, optionOf(option), option);
        const int labelStart = int((circle.right() + 1) * shown.devicePixelRatio());
        const QRect added = changed(shown, bare, labelStart);
        const QRect digit = ink(QString::number(page), option->font(), shown.devicePixelRatio());
        QVERIFY2(!added.isEmpty(), qPrintable(option->objectName()));
        const QString what =
            QStringLiteral("%1 in %2: %3 of %4 px of the digit, from %5 to %6 of %7")
                .arg(option->objectName(), style)
                .arg(added.width())
                .arg(digit.width())
                .arg(added.left())
                .arg(added.right())
                .arg(shown.width());
        QVERIFY2(added.width() >= digit.width() && added.right() < shown.width() - 1,
                 qPrintable(what));
        option->setStyle(nullptr);
    }
}

// Alt and the digit choose a page, as the underline says; screen readers hear of both keys.
void TestPageWindow::keyboardAccess() {
    PageWindow window;
    QSignalSpy clicked(&window, &PageWindow::pageClicked);
    QSignalSpy stored(&window, &PageWindow::storeClicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.lineBox(4)->setFocus();
    for (const int page : {3, 1, 5}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0 + page, Qt::AltModifier);
        // Pressed for a moment first, as Qt shows a button's access key.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.takeFirst().at(0).toInt(), page);
        QVERIFY(window.pageButton(page)->isChecked());
    }
    for (int page = 1; page <= PageWindow::kPageCount; ++page) {
        QAccessibleInterface* const option =
            QAccessible::queryAccessibleInterface(window.pageButton(page));
        QCOMPARE(option->text(QAccessible::Accelerator),
                 QKeySequence(Qt::ALT | (Qt::Key_0 + page)).toString(QKeySequence::NativeText));
    }
    QAccessibleInterface* const store = QAccessible::queryAccessibleInterface(window.storeButton());
    QAccessibleActionInterface* const press = store->actionInterface();
    QVERIFY(press);
    QCOMPARE(press->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QKeySequence(QKeySequence::Save).toString()});
    // The key clicks at once, from a box too.
    QTest::keySequence(window.lineBox(2), QKeySequence::Save);
    QCOMPARE(stored.size(), 1);
}

// The boxes' new texts say nothing to a screen reader: a note names the page shown.
void TestPageWindow::pageShownIsAnnounced() {
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.pageButton(2), Qt::LeftButton);
    QVERIFY(window.note()->isVisible());
    QCOMPARE(window.note()->text(), QStringLiteral("Page 2 shown"));
    QAccessibleInterface* const note = QAccessible::queryAccessibleInterface(window.note());
    QCOMPARE(note->role(), QAccessible::Notification);
    QCOMPARE(note->text(QAccessible::Name), QStringLiteral("Page 2 shown"));
    // A switch that was put back (the page could not be read) shows nothing.
    window.note()->hide();
    connect(&window, &PageWindow::pageClicked, &window,
            [&window] { window.pageButton(2)->setChecked(true); });
    QTest::mouseClick(window.pageButton(4), Qt::LeftButton);
    QVERIFY(!window.note()->isVisible());
}

namespace {
// Where a one-line box draws its text, as its style lays it out: inside the frame.
QRect textAreaOf(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
}
}  // namespace

void TestPageWindow::lineBoxShowsItsStartWhenLeft_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Tab") << false;
    QTest::newRow("click elsewhere") << true;
}

// After typing at the end of a long text, the box shows its start again once the user moves
// on, as a box that was never entered does: compared by pixels.
void TestPageWindow::lineBoxShowsItsStartWhenLeft() {
    QFETCH(bool, byMouse);
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString text = QStringLiteral("Start ") + QString(200, u'x') + QStringLiteral(" end");
    LineBox* const typed = window.lineBox(3);
    LineBox* const untouched = window.lineBox(5);
    typed->setText(text);
    untouched->setText(text);
    untouched->setCursorPosition(0);
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_End);
    QTest::keyClicks(typed, "!");
    untouched->setText(text + u'!');
    untouched->setCursorPosition(0);
    QVERIFY(typed->grab().toImage() != untouched->grab().toImage());
    if (byMouse)
        QTest::mouseClick(window.copyButton(8), Qt::LeftButton);
    else
        QTest::keyClick(typed, Qt::Key_Tab);
    QVERIFY(!typed->hasFocus());
    // Inside the frame, which styles draw after focus and hover (Wine 10: at each paint).
    QTRY_COMPARE(typed->grab(textAreaOf(typed)).toImage(),
                 untouched->grab(textAreaOf(untouched)).toImage());
    QCOMPARE(typed->text(), text + u'!');
}

void TestPageWindow::commandCaptionsFit() {
#ifdef Q_OS_WIN
    // The native style is the one whose content margins leave too little room; a missing
    // plugin would fall back to the classic style and let this pass unseen. Windows 11 gets its
    // own, Windows 10 (and Wine) Vista's.
    const QString style = QApplication::style()->name();
    QVERIFY2(style == QStringLiteral("windows11") || style == QStringLiteral("windowsvista"),
             qPrintable(style));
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

// The paste's notes, long titles and all, stay within the window with every word shown.
void TestPageWindow::notesFit() {
    QFETCH(int, row);
    QFETCH(QString, text);
    PageWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showNote(row, text);
    ActionNote* const note = window.note();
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

namespace {
// Where a box draws its text, in window coordinates, by pixels: the box as shown against the
// box with its text in the colour of its background; within its frame, which may change
// between two paints (Wine 10).
QRect inkOf(QWidget* box, const PageWindow& window, QRect within = {}) {
    const QImage shown = box->grab().toImage();
    const QPalette palette = box->palette();
    QPalette hidden = palette;
    hidden.setColor(QPalette::Text, palette.color(QPalette::Base));
    box->setPalette(hidden);
    const QImage bare = box->grab().toImage();
    box->setPalette(palette);
    const qreal ratio = shown.devicePixelRatio();
    if (within.isNull()) within = textAreaOf(qobject_cast<QLineEdit*>(box));
    QRect ink;
    for (int y = int(within.top() * ratio); y < int((within.bottom() + 1) * ratio); ++y)
        for (int x = int(within.left() * ratio); x < int((within.right() + 1) * ratio); ++x)
            if (shown.pixel(x, y) != bare.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    if (ink.isNull()) return {};
    const QRect logical(QPoint(int(ink.left() / ratio), int(ink.top() / ratio)),
                        QPoint(int(ink.right() / ratio), int(ink.bottom() / ratio)));
    return logical.translated(box->mapTo(&window, QPoint()));
}
}  // namespace

void TestPageWindow::notesHideNothing_data() {
    QTest::addColumn<QStringList>("texts");  // rows 1 to 15
    QTest::addColumn<int>("row");            // of the Copy button, or 0: Ctrl+S from focusRow
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("expectedRow");  // where the note goes; 0: anywhere it hides nothing
    QTest::addColumn<int>("rowsAway");     // at most, from there
    const QString full(1000, u'あ');
    QStringList words;
    for (int row = 1; row <= 15; ++row) words << u"行 %1"_s.arg(row);
    QTest::newRow("Ctrl+S in row 3") << words << 0 << 3 << u"Stored page 1"_s << 3 << 0;
    QTest::newRow("Ctrl+S on 記憶") << words << 0 << -1 << u"Stored page 1"_s << 15 << 0;
    QStringList ninthFull = words;
    ninthFull[8] = full;
    QTest::newRow("limit of a full row 9")
        << ninthFull << 9 << 9 << u"9 行目に入るのは 1000 文字までです"_s << 9 << 2;
    QStringList crowded = ninthFull;
    crowded[7] = crowded[9] = u"半分ほどの長さの文字列"_s;
    QTest::newRow("rows beside full too")
        << crowded << 9 << 9 << u"9 行目に入るのは 1000 文字までです"_s << 0 << 0;
    // A note of several lines fits no row beside a full one, nor under the memo's text.
    QStringList memoBelow = ninthFull;
    memoBelow[14] = u"メモ 一\r\nメモ 二\r\nメモ 三"_s;
    QTest::newRow("limit of a full row 9, a note of several lines")
        << memoBelow << 9 << 9
        << u"1 行に入力できるのは 1,000 文字までです。長い文章は分けるとメモに入ります"_s << 0 << 0;
    QStringList allFull(14, full);
    QTest::newRow("every line full, memo of two lines")
        << (allFull << u"メモ 一\r\nメモ 二"_s) << 3 << 3 << u"Copied row 3"_s << 15 << 0;
}

// The note after Copy, Ctrl+S or a refused line covers no box's text and no button, and stands
// in the user's row when there is room there.
void TestPageWindow::notesHideNothing() {
    QFETCH(QStringList, texts);
    QFETCH(int, row);
    QFETCH(int, focusRow);
    QFETCH(QString, note);
    QFETCH(int, expectedRow);
    QFETCH(int, rowsAway);
    PageWindow window;
    WindowServices services(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (int r = 1; r <= 15; ++r) services.setRowText(r, texts.at(r - 1));
    QWidget* const focus = focusRow < 0 ? static_cast<QWidget*>(window.storeButton())
                           : focusRow == PageWindow::kMemoRow
                               ? static_cast<QWidget*>(window.memo())
                               : static_cast<QWidget*>(window.lineBox(focusRow));
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());
    if (row)
        services.showCopyNote(row, note);
    else
        services.showStoreNote(note);
    const ActionNote* const shown = window.note();
    QVERIFY(shown->isVisible());
    const QRect at = shown->geometry();
    QVERIFY(window.rect().contains(at));

    QList<QWidget*> buttons{window.storeButton()};
    for (int r = 1; r <= 15; ++r) buttons << window.copyButton(r);
    for (int page = 1; page <= 5; ++page) buttons << window.pageButton(page);
    for (QWidget* button : buttons)
        QVERIFY2(!at.intersects(button->geometry()),
                 qPrintable(u"%1 under the note at %2,%3 %4x%5"_s.arg(button->objectName())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())));
    for (int r = 1; r <= 15; ++r) {
        QWidget* const box =
            r == PageWindow::kMemoRow ? static_cast<QWidget*>(window.memo()) : window.lineBox(r);
        // The memo's text is in its viewport; styles draw its frame and bars in the text's
        // colour too.
        const QRect ink =
            inkOf(box, window,
                  r == PageWindow::kMemoRow ? window.memo()->viewport()->geometry() : QRect());
        QVERIFY2(!at.intersects(ink), qPrintable(u"row %1's text at %2,%3 %4x%5"_s.arg(r)
                                                     .arg(ink.x())
                                                     .arg(ink.y())
                                                     .arg(ink.width())
                                                     .arg(ink.height())));
    }
    if (expectedRow) {
        // The row whose band (its box and half the gaps) holds the note's middle.
        int nearest = 0;
        for (int r = 1; r <= 15; ++r) {
            QWidget* const box = r == PageWindow::kMemoRow ? static_cast<QWidget*>(window.memo())
                                                           : window.lineBox(r);
            if (box->geometry().adjusted(0, -3, 0, 3).contains(box->x() + 1, at.center().y()))
                nearest = r;
        }
        QVERIFY2(
            nearest && std::abs(nearest - expectedRow) <= rowsAway,
            qPrintable(u"the note at %1,%2, in row %3"_s.arg(at.x()).arg(at.y()).arg(nearest)));
    }
}

QTEST_MAIN(TestPageWindow)
#include "tst_pagewindow.moc"
