#include "FontFamilyNames.h"

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>

#include <QByteArrayList>
#include <QVarLengthArray>

#include <algorithm>
#else
#include <QFontDatabase>
#endif

namespace Platform {

#ifndef Q_OS_WIN

namespace {

using Families = QVarLengthArray<const FcChar8*, 4>;

// Fontconfig, the font system under Qt on Linux and the BSDs, holds every family name of a font
// (FC_FAMILY index 0, 1, ...) whatever the locale.
Families familiesOf(FcPattern* font) {
    Families families;
    FcChar8* family = nullptr;
    while (FcPatternGetString(font, FC_FAMILY, int(families.size()), &family) == FcResultMatch)
        families << family;
    return families;
}

bool goesBy(const Families& families, const QByteArray& name) {
    const auto* const wanted = reinterpret_cast<const FcChar8*>(name.constData());
    return !name.isEmpty() && std::any_of(families.begin(), families.end(), [&](const FcChar8* f) {
        return FcStrCmpIgnoreCase(f, wanted) == 0;
    });
}

void addNames(const Families& families, QStringList& names) {
    for (const FcChar8* family : families) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
        if (!names.contains(name)) names << name;
    }
}

}  // namespace

// Fontconfig's own font sets are read in one pass for all the names: one FcFontList per name
// cost 0.08 M instructions each at start-up (callgrind), this pass 0.07 M for all of them.
QList<QStringList> FontFamilyNames::ofEach(const QStringList& names) {
    QByteArrayList wanted;
    for (const QString& name : names) wanted << name.toUtf8();
    QList<QStringList> found(names.size());
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* const fonts = FcConfigGetFonts(nullptr, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            const Families families = familiesOf(fonts->fonts[i]);
            for (qsizetype n = 0; n < wanted.size(); ++n)
                if (goesBy(families, wanted[n])) addNames(families, found[n]);
        }
    }
    return found;
}

#else

// Qt on Windows lists a font under its localized name and its English one alike, so the name
// asked for is already one Qt knows.
QList<QStringList> FontFamilyNames::ofEach(const QStringList& names) {
    QList<QStringList> found;
    for (const QString& name : names)
        found << (QFontDatabase::writingSystems(name).isEmpty() ? QStringList()
                                                                : QStringList{name});
    return found;
}

#endif

}  // namespace Platform
