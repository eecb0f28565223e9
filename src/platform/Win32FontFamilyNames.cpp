#include "FontFamilyNames.h"

#include <QFontDatabase>

// Qt on Windows lists a font under its localized name and its English one alike, so the name
// asked for is already one Qt knows.
QStringList FontFamilyNames::of(const QString& name) {
    if (QFontDatabase::writingSystems(name).isEmpty()) return {};
    return {name};
}
