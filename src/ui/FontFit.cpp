#include "FontFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {
// A big-endian 16-bit field of an OpenType table, or 0 where the table is too short.
int field(const QByteArray& table, int offset, bool isSigned) {
    if (table.size() < offset + 2) return 0;
    const auto value = qFromBigEndian<quint16>(table.constData() + offset);
    return isSigned ? qint16(value) : value;
}

// How far below its line a face's glyphs may reach, in pixels. A face declares its descent more
// than once: Qt spaces lines by one (for VL Gothic its typographic descent, 0.14 em), while the
// glyphs reach the deepest (its Windows descent, 0.27 em, by which Windows clips them). Read from
// the face's tables, which costs no glyph.
qreal overhang(const QFont& font) {
    const QRawFont face = QRawFont::fromFont(font);
    const int unitsPerEm = field(face.fontTable("head"), 18, false);
    if (unitsPerEm <= 0) return 0;
    const int deepest =
        std::max(-field(face.fontTable("hhea"), 6, true), field(face.fontTable("OS/2"), 76, false));
    return qreal(deepest) * QFontInfo(font).pixelSize() / unitsPerEm -
           QFontMetricsF(font).descent();
}

// The rows a font's text takes in a control. Qt centres the line, not the glyphs: glyphs that
// reach below it need that much room again above.
int rowsOf(const QFont& font) {
    const int line = QFontMetrics(font).height();
    const qreal below = overhang(font);
    // A hundredth of a pixel is rounding, not a glyph.
    return below > 0.01 ? line + int(std::ceil(2 * below)) : line;
}
}  // namespace

QFont FontFit::within(const QFont& font, int height, int frameWidth) {
    const int rows = height - 2 * frameWidth - 2;
    QFont fitted = font;
    for (int size = QFontInfo(font).pixelSize(); size > 1 && rowsOf(fitted) > rows;)
        fitted.setPixelSize(--size);
    return fitted;
}
