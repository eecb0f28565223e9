#include "FontFamilyNames.h"

#include <fontconfig/fontconfig.h>

// Fontconfig, the font system under Qt on Linux and the BSDs, holds every family name of a font
// (FC_FAMILY index 0, 1, ...) whatever the locale.
QStringList FontFamilyNames::of(const QString& name) {
    QStringList names;
    FcPattern* const pattern = FcPatternCreate();
    FcObjectSet* const objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    const QByteArray utf8 = name.toUtf8();
    FcFontSet* const fonts =
        pattern && objects &&
                FcPatternAddString(pattern, FC_FAMILY,
                                   reinterpret_cast<const FcChar8*>(utf8.constData()))
            ? FcFontList(nullptr, pattern, objects)
            : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            for (int k = 0;
                 FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
                const QString found = QString::fromUtf8(reinterpret_cast<const char*>(family));
                if (!names.contains(found)) names << found;
            }
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return names;
}
