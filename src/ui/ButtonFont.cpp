#include "ButtonFont.h"

#include "FontFamilyNames.h"

#include <QFontDatabase>

QString ButtonFont::family() {
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QStringList ButtonFont::names() {
    return {family(), QStringLiteral("MS PGothic")};
}

QStringList ButtonFont::substitutes() {
    return {QStringLiteral("IPAPGothic"),       QStringLiteral("IPAGothic"),
            QStringLiteral("VL PGothic"),       QStringLiteral("TakaoPGothic"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP")};
}

QString ButtonFont::installedFamily() {
    // Asking Qt for a family that is not installed costs a fontconfig fallback search per
    // script at the first paint, even with substitutes registered; naming the stand-in itself
    // draws the same glyphs without it. Qt lists a family under one of its names only, chosen by
    // the locale, so each candidate is looked up under every name the system gives it.
    static const QString installed = [] {
        for (const QStringList& candidate :
             Platform::FontFamilyNames::ofEach(names() + substitutes()))
            for (const QString& name : candidate)
                if (!QFontDatabase::writingSystems(name).isEmpty()) return name;
        return family();
    }();
    return installed;
}

QFont ButtonFont::font() {
    QFont font(installedFamily());
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
