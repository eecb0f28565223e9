#pragma once

#include <QRect>

enum class ControlKind { LineBox, MemoBox, PushButton, OptionButton };

// One control of the window as laid out in advance. Positions and sizes are in twips, measured
// from the top-left corner of the client area.
struct ControlLayout {
    static constexpr int kTwipsPerPixel = 15;

    const char* name;
    ControlKind kind;
    const char* caption;  // UTF-8
    int left;
    int top;
    int width;
    int height;
    int tabIndex;
    int row;  // 1 to 15 for a box and its Copy button, 0 for the page selectors, -1 otherwise

    constexpr bool isBox() const {
        return kind == ControlKind::LineBox || kind == ControlKind::MemoBox;
    }

    // The number at the end of the name: 7 for Text7, Command7 and Option7.
    constexpr int number() const {
        const char* p = name;
        while (*p && (*p < '0' || *p > '9')) ++p;
        int n = 0;
        for (; *p; ++p) n = n * 10 + (*p - '0');
        return n;
    }

    QRect geometry() const {
        return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                     height / kTwipsPerPixel);
    }
};
