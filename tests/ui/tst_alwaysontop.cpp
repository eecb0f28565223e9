// The window above the others: --on-top on every system; on Windows the system menu's item,
// driven as Windows drives it, by WM_SYSCOMMAND, and remembered for the user.
#include "AlwaysOnTop.h"
#include "PageWindow.h"
#include "SystemMenu.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>

#include <utility>
#include <vector>
#endif

namespace {

QSettings& settings() {
    static QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    return settings;
}

#ifdef Q_OS_WIN
HWND handleOf(const QWidget& window) {
    return reinterpret_cast<HWND>(window.winId());
}

bool topmost(const QWidget& window) {
    return GetWindowLongPtrW(handleOf(window), GWL_EXSTYLE) & WS_EX_TOPMOST;
}

// The item's text and check mark as the menu shows them; empty when it is not there.
QString menuItem(const QWidget& window, bool* checked) {
    const HMENU menu = GetSystemMenu(handleOf(window), FALSE);
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = UINT(std::size(text));
    if (!GetMenuItemInfoW(menu, Platform::SystemMenuItem::command(), FALSE, &info)) return {};
    *checked = info.fState & MFS_CHECKED;
    return QString::fromWCharArray(text);
}

// Keys as the keyboard gives them, into the input queue of the window in front.
bool press(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [key, down] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool greyed(const QWidget& window, UINT command) {
    const UINT state = GetMenuState(GetSystemMenu(handleOf(window), FALSE), command, MF_BYCOMMAND);
    return state != UINT(-1) && (state & MF_GRAYED);
}
#endif

}  // namespace

class TestAlwaysOnTop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { settings().clear(); }
    void cleanupTestCase() { settings().clear(); }

    void onTopFromTheCommandLine_data();
    void onTopFromTheCommandLine();
    void systemMenuToggles();
    void altSpaceThenT();
    void fixedSizeFrame();
};

void TestAlwaysOnTop::initTestCase() {
    // A name of the tests' own, so that no user's setting is read or changed.
    QCoreApplication::setApplicationName(QStringLiteral("vantrelix-tests"));
}

void TestAlwaysOnTop::onTopFromTheCommandLine_data() {
    QTest::addColumn<bool>("forced");
    QTest::newRow("--on-top") << true;
    QTest::newRow("plain") << false;
}

void TestAlwaysOnTop::onTopFromTheCommandLine() {
    QFETCH(bool, forced);
    PageWindow window;
    const AlwaysOnTop onTop(window, forced);
    QCOMPARE(onTop.isOn(), forced);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), forced);
    QCOMPARE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), forced);
#ifdef Q_OS_WIN
    QCOMPARE(topmost(window), forced);
    bool checked = !forced;
    QCOMPARE(menuItem(window, &checked), QStringLiteral("Always on &top"));
    QCOMPARE(checked, forced);
#else
    // The window manager's own menu offers it here.
    QVERIFY(!onTop.menuItem());
#endif
    // --on-top is not a choice to remember.
    QVERIFY(!settings().contains(QLatin1String(AlwaysOnTop::key())));
}

void TestAlwaysOnTop::systemMenuToggles() {
#ifdef Q_OS_WIN
    {
        PageWindow window;
        const AlwaysOnTop onTop(window, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!topmost(window));
        const QPoint at = window.pos();

        bool checked = true;
        // Windows' own menu sends the command or posts it, by version and by mouse or key.
        for (const auto& [on, sent] : {std::pair{true, false}, {false, true}, {true, true}}) {
            if (sent)
                SendMessageW(handleOf(window), WM_SYSCOMMAND, Platform::SystemMenuItem::command(),
                             0);
            else
                QVERIFY(PostMessageW(handleOf(window), WM_SYSCOMMAND,
                                     Platform::SystemMenuItem::command(), 0));
            QTRY_COMPARE(topmost(window), on);
            QCOMPARE(onTop.isOn(), on);
            QVERIFY(!menuItem(window, &checked).isEmpty());
            QCOMPARE(checked, on);
            settings().sync();
            QCOMPARE(settings().value(QLatin1String(AlwaysOnTop::key())).toBool(), on);
            // Nothing else about the window changes.
            QVERIFY(window.isVisible());
            QCOMPARE(window.pos(), at);
            QCOMPARE(window.size(), QSize(188, 438));
        }
    }
    // The next start remembers it.
    PageWindow window;
    const AlwaysOnTop onTop(window, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(onTop.isOn());
    QVERIFY(topmost(window));
#else
    QSKIP("the system menu is Windows'; window managers have their own");
#endif
}

// The keyboard's way: Qt opens the menu itself on Alt+Space and hands the chosen command straight
// to its window procedure, past any filter of the application's.
void TestAlwaysOnTop::altSpaceThenT() {
#ifdef Q_OS_WIN
    PageWindow window;
    const AlwaysOnTop onTop(window, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SetForegroundWindow(handleOf(window));
    bool checked = true;
    for (const bool on : {true, false}) {
        // The menu takes T while it is open: the keys wait in the queue for it.
        QVERIFY(press({{VK_MENU, true},
                       {VK_SPACE, true},
                       {VK_SPACE, false},
                       {VK_MENU, false},
                       {'T', true},
                       {'T', false}}));
        QTRY_COMPARE(topmost(window), on);
        QCOMPARE(onTop.isOn(), on);
        QVERIFY(!menuItem(window, &checked).isEmpty());
        QCOMPARE(checked, on);
        settings().sync();
        QCOMPARE(settings().value(QLatin1String(AlwaysOnTop::key())).toBool(), on);
        QVERIFY(window.isVisible());
    }
    // The menu Qt opened knew the window's size to be fixed.
    QVERIFY(greyed(window, SC_SIZE));
    QVERIFY(greyed(window, SC_MAXIMIZE));
#else
    QSKIP("the system menu is Windows'; window managers have their own");
#endif
}

// No sizing border, so that Windows' own menu (a click on the title bar's icon) greys Size too,
// and no maximize box; the window can still be minimized.
void TestAlwaysOnTop::fixedSizeFrame() {
#ifdef Q_OS_WIN
    PageWindow window;
    const AlwaysOnTop onTop(window, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const LONG_PTR style = GetWindowLongPtrW(handleOf(window), GWL_STYLE);
    QCOMPARE(style & WS_THICKFRAME, 0);
    QCOMPARE(style & WS_MAXIMIZEBOX, 0);
    QVERIFY(style & WS_MINIMIZEBOX);
    QVERIFY(style & WS_CAPTION);
    QVERIFY(style & WS_SYSMENU);
    QCOMPARE(window.size(), QSize(188, 438));
#else
    QSKIP("Windows' frame styles");
#endif
}

QTEST_MAIN(TestAlwaysOnTop)
#include "tst_alwaysontop.moc"
