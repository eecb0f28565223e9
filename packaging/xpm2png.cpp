// Build-time tool: writes the icon drawn as XPM as a PNG, for the Linux icon theme and, at other
// sizes, for the Windows .ico.
#include <QImage>

#include <cstdio>
#include <numeric>

namespace {

// Of the four source pixels equally near each pixel's centre, takes the one farther from the
// drawing's centre: a fixed phase keeps the one-pixel outline on two sides only.
QImage halve(const QImage& source) {
    QImage half(source.width() / 2, source.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        const int sy = 2 * y + (y >= half.height() / 2 ? 1 : 0);
        for (int x = 0; x < half.width(); ++x) {
            const int sx = 2 * x + (x >= half.width() / 2 ? 1 : 0);
            half.setPixel(x, y, source.pixel(sx, sy));
        }
    }
    return half;
}

// Each pixel gets the mean of the source area it covers (premultiplied), for sizes that are no
// whole multiple or half of the drawing, where nearest neighbour would make pixels uneven.
QImage areaAverage(const QImage& source, int size) {
    const int common = std::lcm(source.width(), size);
    const int block = common / size;
    const QImage fine = source.scaled(common, common, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
    const int n = block * block;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[4] = {};
            for (int j = 0; j < block; ++j) {
                for (int i = 0; i < block; ++i) {
                    const QRgb p = fine.pixel(x * block + i, y * block + j);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            }
            result.setPixel(x, y,
                            qRgba((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n,
                                  (sum[3] + n / 2) / n));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32);
}

QImage scaledIcon(const QImage& source, int size) {
    const int drawn = source.width();
    if (size % drawn == 0) {
        return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (2 * size == drawn) {
        return halve(source.convertToFormat(QImage::Format_ARGB32));
    }
    return areaAverage(source, size);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.xpm ICON.png [SIZE]\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    const int size = argc == 4 ? QByteArray(argv[3]).toInt() : icon.width();
    if (icon.isNull() || icon.width() != icon.height() || size <= 0 ||
        !scaledIcon(icon, size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot convert %s to %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    return 0;
}
