#include "Form1.h"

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

private:
    static QImage icon() {
        return QImage(":/icons/vantrelix.xpm").convertToFormat(QImage::Format_ARGB32);
    }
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
    Form1 form;
    const QImage shown =
        form.windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown, icon());
}

QTEST_MAIN(TestIcon)
#include "tst_icon.moc"
