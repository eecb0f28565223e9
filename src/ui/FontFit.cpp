#include "FontFit.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>

namespace {
// Latin descenders and brackets, the deepest glyphs a snippet commonly has.
const QString kDeep = QStringLiteral("gjpqy()");

// How far the glyphs reach below the line, in pixels. Some faces draw their descenders deeper
// than the descent they declare (VL Gothic by a pixel at 12 px). Hinting rounds the glyphs of
// small sizes to whole pixels, so a face that seems to reach below is measured again at four
// times the size.
qreal overhang(const QFont& font) {
    const QFontMetrics metrics(font);
    if (metrics.tightBoundingRect(kDeep).bottom() < metrics.descent()) return 0;
    QFont large = font;
    large.setPixelSize(4 * QFontInfo(font).pixelSize());
    return QFontMetricsF(large).tightBoundingRect(kDeep).bottom() / 4 -
           QFontMetricsF(font).descent();
}

// The rows a font's text takes in a control. Qt centres the line, not the glyphs: glyphs that
// reach below it need that much room again above.
int rowsOf(const QFont& font) {
    const int line = QFontMetrics(font).height();
    const qreal below = overhang(font);
    return below > 0 ? line + int(std::ceil(2 * below)) : line;
}
}  // namespace

QFont FontFit::within(const QFont& font, int height, int frameWidth) {
    const int rows = height - 2 * frameWidth - 2;
    QFont fitted = font;
    for (int size = QFontInfo(font).pixelSize(); size > 1 && rowsOf(fitted) > rows;)
        fitted.setPixelSize(--size);
    return fitted;
}
