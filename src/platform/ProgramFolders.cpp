#include "ProgramFolders.h"

namespace Platform {

namespace {

// The path with forward slashes and no separator at its end, but for a drive's root ("C:/").
QString comparable(QString path) {
    path.replace(u'\\', u'/');
    if (path.startsWith(u"//?/")) path.remove(0, 4);
    while (path.endsWith(u'/') && !path.endsWith(u":/") && path.size() > 1) path.chop(1);
    return path;
}

bool isIn(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString inner = comparable(path);
    const QString outer = comparable(folder);
    if (inner.compare(outer, Qt::CaseInsensitive) == 0) return true;
    const QString start = outer.endsWith(u'/') ? outer : outer + u'/';
    return inner.startsWith(start, Qt::CaseInsensitive);
}

}  // namespace

bool isProgramsPlace(const QString& folder, const ProgramFolders& folders) {
    return isIn(folder, folders.windowsFolder) ||
           (folders.installed && isIn(folder, folders.programFolder));
}

}  // namespace Platform
