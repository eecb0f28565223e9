#pragma once

#include "ControlLayout.h"

#include <algorithm>
#include <array>

// The window's 36 controls, in screen order. A box's caption is its initial text: its own name,
// except that Text12 to Text15 start with "Text10", as they always have. No user sees these, since
// start-up replaces every box's text before the window first appears; leave them as they are.
inline constexpr std::array<ControlLayout, 36> kLayoutTable{{
    // clang-format off
    // name        kind                       caption   left   top width height tab row
    {"Option1",   ControlKind::OptionButton, "1",       120,    0,  375,  255, 31,  0},
    {"Option2",   ControlKind::OptionButton, "2",       600,    0,  375,  255, 32,  0},
    {"Option3",   ControlKind::OptionButton, "3",      1080,    0,  375,  255, 33,  0},
    {"Option4",   ControlKind::OptionButton, "4",      1560,    0,  375,  255, 34,  0},
    {"Option5",   ControlKind::OptionButton, "5",      2040,    0,  375,  255, 35,  0},
    {"Command1",  ControlKind::PushButton,   "Copy",    120,  360,  495,  255,  0,  1},
    {"Text1",     ControlKind::LineBox,      "Text1",   720,  360, 1935,  270,  1,  1},
    {"Command2",  ControlKind::PushButton,   "Copy",    120,  720,  495,  255, 12,  2},
    {"Text2",     ControlKind::LineBox,      "Text2",   720,  720, 1935,  270,  2,  2},
    {"Command3",  ControlKind::PushButton,   "Copy",    120, 1080,  495,  255, 13,  3},
    {"Text3",     ControlKind::LineBox,      "Text3",   720, 1080, 1935,  270,  3,  3},
    {"Command4",  ControlKind::PushButton,   "Copy",    120, 1440,  495,  255, 14,  4},
    {"Text4",     ControlKind::LineBox,      "Text4",   720, 1440, 1935,  270,  4,  4},
    {"Command5",  ControlKind::PushButton,   "Copy",    120, 1800,  495,  255, 15,  5},
    {"Text5",     ControlKind::LineBox,      "Text5",   720, 1800, 1935,  270,  5,  5},
    {"Command6",  ControlKind::PushButton,   "Copy",    120, 2160,  495,  255, 16,  6},
    {"Text6",     ControlKind::LineBox,      "Text6",   720, 2160, 1935,  270,  6,  6},
    {"Command7",  ControlKind::PushButton,   "Copy",    120, 2520,  495,  255, 17,  7},
    {"Text7",     ControlKind::LineBox,      "Text7",   720, 2520, 1935,  270,  7,  7},
    {"Command8",  ControlKind::PushButton,   "Copy",    120, 2880,  495,  255, 18,  8},
    {"Text8",     ControlKind::LineBox,      "Text8",   720, 2880, 1935,  270,  8,  8},
    {"Command9",  ControlKind::PushButton,   "Copy",    120, 3240,  495,  255, 19,  9},
    {"Text9",     ControlKind::LineBox,      "Text9",   720, 3240, 1935,  270,  9,  9},
    {"Command10", ControlKind::PushButton,   "Copy",    120, 3600,  495,  255, 20, 10},
    {"Text10",    ControlKind::LineBox,      "Text10",  720, 3600, 1935,  270, 10, 10},
    {"Command12", ControlKind::PushButton,   "Copy",    120, 3960,  495,  255, 22, 11},
    {"Text12",    ControlKind::LineBox,      "Text10",  720, 3960, 1935,  270, 26, 11},
    {"Command13", ControlKind::PushButton,   "Copy",    120, 4320,  495,  255, 23, 12},
    {"Text13",    ControlKind::LineBox,      "Text10",  720, 4320, 1935,  270, 27, 12},
    {"Command14", ControlKind::PushButton,   "Copy",    120, 4680,  495,  255, 24, 13},
    {"Text14",    ControlKind::LineBox,      "Text10",  720, 4680, 1935,  270, 28, 13},
    {"Command15", ControlKind::PushButton,   "Copy",    120, 5040,  495,  255, 25, 14},
    {"Text15",    ControlKind::LineBox,      "Text10",  720, 5040, 1935,  270, 29, 14},
    {"Command11", ControlKind::PushButton,   "Copy",    120, 5400,  495,  255, 21, 15},
    {"Text11",    ControlKind::MemoBox,      "Text11",  720, 5400, 2055, 1095, 11, 15},
    {"Command16", ControlKind::PushButton,   "記憶",    120, 5760,  495,  615, 30, -1},
    // clang-format on
}};

inline constexpr int kFormWidthTwips = 2820;
inline constexpr int kFormHeightTwips = 6570;
// Where the client area's top-left corner goes on the screen.
inline constexpr int kFormLeftTwips = 60;
inline constexpr int kFormTopTwips = 345;

// Table positions by tab index. Qt's focus chain follows the order in which the children are
// created, so creating them in this order gives the tab order without any setTabOrder calls.
inline constexpr std::array<int, kLayoutTable.size()> kCreationOrder = [] {
    std::array<int, kLayoutTable.size()> order{};
    for (int i = 0; i < int(kLayoutTable.size()); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return kLayoutTable[a].tabIndex < kLayoutTable[b].tabIndex; });
    return order;
}();

static_assert(
    [] {
        for (int i = 0; i < int(kCreationOrder.size()); ++i)
            if (kLayoutTable[kCreationOrder[i]].tabIndex != i) return false;
        return true;
    }(),
    "tab indices must run from 0 to 35 without gaps or repeats");

static_assert(std::all_of(kLayoutTable.begin(), kLayoutTable.end(),
                          [](const ControlLayout& c) {
                              constexpr int k = ControlLayout::kTwipsPerPixel;
                              return c.left % k == 0 && c.top % k == 0 && c.width % k == 0 &&
                                     c.height % k == 0;
                          }),
              "every position and size is a whole number of pixels");
