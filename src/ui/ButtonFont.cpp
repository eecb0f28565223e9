#include "ButtonFont.h"

QString ButtonFont::family() {
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QStringList ButtonFont::substitutes() {
    return {QStringLiteral("IPAPGothic"),       QStringLiteral("IPAGothic"),
            QStringLiteral("VL PGothic"),       QStringLiteral("TakaoPGothic"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
            QStringLiteral("MS PGothic")};
}

QFont ButtonFont::font() {
    static const bool registered = [] {
        QFont::insertSubstitutions(family(), substitutes());
        return true;
    }();
    Q_UNUSED(registered);
    QFont font(family());
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
