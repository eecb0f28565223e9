#pragma once

#include <QFont>
#include <QStringList>

// The push buttons' font: "ＭＳ Ｐゴシック" at 8.25 points, normal weight, a Japanese gothic.
class ButtonFont {
public:
    static QString family();
    // The Japanese gothics that stand in, in order, where the family is not installed.
    static QStringList substitutes();
    // Registers the substitutes once per process and gives the font.
    static QFont font();
};
