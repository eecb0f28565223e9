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
    QVERIFY(!settings().contains(QLatin1String(AlwaysOnTop::kKey)));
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
        for (const bool on : {true, false, true}) {
            // What the menu posts when the user picks the item.
            QVERIFY(PostMessageW(handleOf(window), WM_SYSCOMMAND,
                                 Platform::SystemMenuItem::command(), 0));
            QTRY_COMPARE(topmost(window), on);
            QCOMPARE(onTop.isOn(), on);
            QVERIFY(!menuItem(window, &checked).isEmpty());
            QCOMPARE(checked, on);
            settings().sync();
            QCOMPARE(settings().value(QLatin1String(AlwaysOnTop::kKey)).toBool(), on);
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

QTEST_MAIN(TestAlwaysOnTop)
#include "tst_alwaysontop.moc"
