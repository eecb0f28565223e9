#include "PageWindow.h"

#include <QSet>
#include <QTest>

// The window icon: a pencil in four colours across a 12-pixel band, transparent elsewhere.
class TestIcon : public QObject {
    Q_OBJECT
private slots:
    void colours();
    void band();
    void installedPngIsTheSamePicture_data();
    void installedPngIsTheSamePicture();
    void windowIcon();
    void windowsIconHalvedKeepsTheOutline();
    void windowsIconAtOneAndAHalfIsAnAreaAverage();
    void windowsIconEnlarged();

private:
    static QImage icon() {
        return QImage(":/icons/vantrelix.xpm").convertToFormat(QImage::Format_ARGB32);
    }
    static QImage windowsIcon(int size);
};

void TestIcon::colours() {
    const QImage image = icon();
    QCOMPARE(image.size(), QSize(32, 32));
    QSet<QRgb> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY2(qAlpha(p) == 0 || qAlpha(p) == 255, "no partial transparency");
            if (qAlpha(p) == 255) used << (p & 0xffffff);
        }
    // Black, bright green, dark green, yellow: all four, nothing else.
    QCOMPARE(used, (QSet<QRgb>{0x000000, 0x00ff00, 0x008000, 0xffff00}));
}

void TestIcon::band() {
    const QImage image = icon();
    int top = 32, bottom = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
    QCOMPARE(bottom - top + 1, 12);
    QVERIFY(top >= 9 && bottom <= 22);  // across the middle
    // Point to the left: the leftmost opaque pixel is black and comes before the yellow tip;
    // the body runs out at the right edge.
    const int middle = (top + bottom) / 2;
    QCOMPARE(image.pixel(0, middle) & 0xffffff, QRgb(0x000000));
    QVERIFY(qAlpha(image.pixel(0, top)) == 0);
    int firstYellow = -1, firstGreen = -1;
    for (int x = 0; x < 32; ++x) {
        const QRgb p = image.pixel(x, middle) & 0xffffff;
        if (p == 0xffff00 && firstYellow < 0) firstYellow = x;
        if (p == 0x00ff00 && firstGreen < 0) firstGreen = x;
    }
    QVERIFY(firstYellow > 0 && firstYellow < firstGreen);
    for (int y = top; y <= bottom; ++y) QCOMPARE(qAlpha(image.pixel(31, y)), 255);
}

void TestIcon::installedPngIsTheSamePicture_data() {
    QTest::addColumn<int>("size");
    for (const int size : {32, 64, 128, 256}) QTest::addRow("%d pixels", size) << size;
}

// Each installed size is the drawing with every pixel repeated, nothing blurred.
void TestIcon::installedPngIsTheSamePicture() {
#ifndef VANTRELIX_ICON_DIR
    QSKIP("the icon theme PNGs are installed on Linux only");
#else
    QFETCH(int, size);
    const QImage png =
        QImage(QStringLiteral(VANTRELIX_ICON_DIR "/%1/" VANTRELIX_APP_ID ".png").arg(size), "PNG")
            .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), QSize(size, size));
    const QImage drawing = icon();
    const int factor = size / drawing.width();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (png.pixel(x, y) != drawing.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
#endif
}

void TestIcon::windowIcon() {
    PageWindow window;
    const QImage shown =
        window.windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown, icon());
}

// The images that the Windows .ico is packed from (the build's packaging/windows folder).
QImage TestIcon::windowsIcon(int size) {
#ifdef VANTRELIX_WINDOWS_ICON_DIR
    return QImage(QStringLiteral(VANTRELIX_WINDOWS_ICON_DIR "/icon-%1.png").arg(size), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
#else
    Q_UNUSED(size);
    return {};
#endif
}

namespace {

// The first and last rows with an opaque pixel.
std::pair<int, int> opaqueRows(const QImage& image) {
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
    return {top, bottom};
}

}  // namespace

// Each 16-pixel pixel is one of the four drawing pixels it stands for, and the outline rows at
// the top and bottom of the drawing stay (a fixed pick of the four keeps only one of them).
void TestIcon::windowsIconHalvedKeepsTheOutline() {
#ifndef VANTRELIX_WINDOWS_ICON_DIR
    QSKIP("the .ico is made in the Windows build");
#endif
    const QImage drawing = icon(), half = windowsIcon(16);
    QCOMPARE(half.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = half.pixel(x, y);
            QVERIFY2(p == drawing.pixel(2 * x, 2 * y) || p == drawing.pixel(2 * x + 1, 2 * y) ||
                         p == drawing.pixel(2 * x, 2 * y + 1) ||
                         p == drawing.pixel(2 * x + 1, 2 * y + 1),
                     qPrintable(QStringLiteral("pixel %1,%2 is none of its four").arg(x).arg(y)));
        }
    const auto [top, bottom] = opaqueRows(drawing);
    const auto [halfTop, halfBottom] = opaqueRows(half);
    QCOMPARE(halfTop, top / 2);
    QCOMPARE(halfBottom, bottom / 2);
    for (int x = 0; x < 16; ++x) {
        for (const auto& [row, halfRow] :
             {std::pair{top, halfTop}, std::pair{bottom, halfBottom}}) {
            const QRgb p = half.pixel(x, halfRow);
            QVERIFY2(p == drawing.pixel(2 * x, row) || p == drawing.pixel(2 * x + 1, row),
                     qPrintable(QStringLiteral("row %1 lost at %2").arg(row).arg(x)));
        }
    }
}

// 48 pixels cover the 32 unevenly: a pixel within one drawing pixel has its colour, one across
// two or four lies within their range (premultiplied), with no colour of its own.
void TestIcon::windowsIconAtOneAndAHalfIsAnAreaAverage() {
#ifndef VANTRELIX_WINDOWS_ICON_DIR
    QSKIP("the .ico is made in the Windows build");
#endif
    const QImage drawing = icon().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage image = windowsIcon(48).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), QSize(48, 48));
    // Pixel i covers [2i/3, 2(i+1)/3) of the drawing: one pixel unless i % 3 == 1.
    const auto covered = [](int i) { return std::pair{2 * i / 3, (2 * i + 1) / 3}; };
    int blended = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const auto [x0, x1] = covered(x);
            const auto [y0, y1] = covered(y);
            const QRgb p = image.pixel(x, y);
            const QRgb corners[] = {drawing.pixel(x0, y0), drawing.pixel(x1, y0),
                                    drawing.pixel(x0, y1), drawing.pixel(x1, y1)};
            for (const int shift : {0, 8, 16, 24}) {  // blue, green, red, alpha
                const auto channel = [shift](QRgb c) { return int(c >> shift & 0xff); };
                int low = 255, high = 0;
                for (const QRgb c : corners)
                    low = std::min(low, channel(c)), high = std::max(high, channel(c));
                QVERIFY2(channel(p) >= low && channel(p) <= high,
                         qPrintable(QStringLiteral("pixel %1,%2 out of range").arg(x).arg(y)));
            }
            if (x0 == x1 && y0 == y1)
                QCOMPARE(p, corners[0]);
            else if (p != corners[0] && p != corners[3])
                ++blended;
        }
    QVERIFY2(blended > 0, "no pixel blends its neighbours: not an area average");
}

void TestIcon::windowsIconEnlarged() {
#ifndef VANTRELIX_WINDOWS_ICON_DIR
    QSKIP("the .ico is made in the Windows build");
#endif
    const QImage drawing = icon(), large = windowsIcon(256);
    QCOMPARE(large.size(), QSize(256, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (large.pixel(x, y) != drawing.pixel(x / 8, y / 8))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
    QCOMPARE(windowsIcon(32), drawing);
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
