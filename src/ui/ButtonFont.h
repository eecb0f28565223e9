#pragma once

#include <QFont>
#include <QStringList>

// The push buttons' font: "ＭＳ Ｐゴシック" at 8.25 points, normal weight, a Japanese gothic.
class ButtonFont {
public:
    static QString family();
    // The family's own names: the Japanese one, then the English one some systems list it under.
    static QStringList names();
    // The Japanese gothics that stand in, in order, where the family is not installed.
    static QStringList substitutes();
    // The first of names() and then substitutes() that is installed, under the name Qt lists it
    // by in this locale; family() if none is.
    static QString installedFamily();
    static QFont font();
};
