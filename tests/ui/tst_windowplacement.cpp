// Where the window opens: inside the area the taskbar or panels leave free, whole when it can be.
#include "WindowPlacement.h"

#include <QTest>

namespace {
// The window's client area in logical pixels (2820 x 6570 twips).
constexpr QSize kClient(188, 438);
// Frames in logical pixels: Windows' caption and fixed border at any dpi, a Linux title bar.
constexpr QMargins kWindowsFrame(3, 26, 3, 3);
constexpr QMargins kGnomeFrame(0, 37, 0, 0);
constexpr QMargins kPlasmaFrame(1, 30, 1, 1);
}  // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
};

void TestWindowPlacement::place_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("expected");
    // The screens' available areas as Qt gives them, in logical pixels: the physical figures
    // divided by the scale.
    // 1366 x 768 at 150%: the taskbar's 60 px leave 708, 472 logical; the window's 657 px and its
    // frame fit, moved up from where it would start.
    QTest::newRow("1366x768 150% Windows")
        << QRect(0, 0, 911, 472) << kWindowsFrame << QPoint(4, 5);
    // Wine's figures for that frame at 144 dpi: borders of -1, which must not let the client
    // area's last row go under the taskbar.
    QTest::newRow("1366x768 150% Wine")
        << QRect(0, 0, 911, 472) << QMargins(-1, 21, -1, -1) << QPoint(4, 13);
    QTest::newRow("1366x768 125% Windows")
        << QRect(0, 0, 1093, 576) << kWindowsFrame << QPoint(4, 23);
    QTest::newRow("1920x1080 100% Windows")
        << QRect(0, 0, 1920, 1040) << kWindowsFrame << QPoint(4, 23);
    QTest::newRow("1024x600 100% Windows")
        << QRect(0, 0, 1024, 560) << kWindowsFrame << QPoint(4, 23);
    // Taller than the free area: the title bar at its top.
    QTest::newRow("1280x720 150% Windows")
        << QRect(0, 0, 853, 440) << kWindowsFrame << QPoint(4, 0);
    QTest::newRow("taskbar at the left")
        << QRect(62, 0, 1858, 1080) << kWindowsFrame << QPoint(66, 23);
    QTest::newRow("taskbar at the top")
        << QRect(0, 40, 1366, 728) << kWindowsFrame << QPoint(4, 63);
    QTest::newRow("screen left of the primary")
        << QRect(-1280, 0, 1280, 984) << kWindowsFrame << QPoint(-1276, 23);
    // 1280 x 900 at scale 2 under GNOME's top bar (64 px): 418 logical rows free, too few.
    QTest::newRow("1280x900 scale 2 GNOME")
        << QRect(0, 32, 640, 418) << kGnomeFrame << QPoint(4, 32);
    QTest::newRow("1920x1080 scale 2 Plasma")
        << QRect(0, 0, 960, 516) << kPlasmaFrame << QPoint(4, 23);
    QTest::newRow("1600x900 scale 1.75 Plasma")
        << QRect(0, 0, 914, 489) << kPlasmaFrame << QPoint(4, 20);
    QTest::newRow("1366x768 scale 1.5 Plasma")
        << QRect(0, 0, 911, 483) << kPlasmaFrame << QPoint(4, 14);
    // Narrower than the window: its left edge, where the title bar starts, is in the area.
    QTest::newRow("narrow") << QRect(10, 0, 150, 1000) << kGnomeFrame << QPoint(10, 23);
}

void TestWindowPlacement::place() {
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, expected);
    const QPoint wanted = available.topLeft() + QPoint(4, 23);
    const QPoint at = WindowPlacement::frameTopLeft(available, kClient, frame, wanted);
    QCOMPARE(at, expected);
    const QMargins sides(qMax(frame.left(), 0), qMax(frame.top(), 0), qMax(frame.right(), 0),
                         qMax(frame.bottom(), 0));
    const QRect outer(at, kClient.grownBy(sides));
    if (outer.height() <= available.height() && outer.width() <= available.width()) {
        QVERIFY2(available.contains(outer), "the whole window lies in the free area");
    } else {
        // The title bar's start is reachable, so the window can be moved.
        QVERIFY(available.contains(
            QRect(at, QSize(qMin(outer.width(), available.width()), frame.top()))));
    }
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
