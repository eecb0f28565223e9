#pragma once

#include <QFont>

// Fonts for the controls of fixed height. The layout was drawn for a face whose line is hardly
// taller than its size; the Japanese UI fonts of today's desktops have lines of up to 1.45 times
// their size (Noto Sans CJK JP), which the boxes and buttons would cut at the bottom.
class FontFit {
public:
    // font in its own family and style, its pixel size lowered until its line (ascent plus
    // descent, by which Qt places the text, the cursor and the selection) fits inside a frame of
    // frameWidth in a control of height, with a clear row above and below. A font that fits is
    // returned as it is.
    static QFont within(const QFont& font, int height, int frameWidth);
};
