#include "FontFamilyNames.h"

#include <QFontDatabase>

namespace Platform {

// Qt on Windows lists a font under its localized name and its English one alike, so the name
// asked for is already one Qt knows.
QList<QStringList> FontFamilyNames::ofEach(const QStringList& names) {
    QList<QStringList> found;
    for (const QString& name : names)
        found << (QFontDatabase::writingSystems(name).isEmpty() ? QStringList()
                                                                : QStringList{name});
    return found;
}

}  // namespace Platform
