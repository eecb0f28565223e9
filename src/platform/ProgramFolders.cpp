#include "ProgramFolders.h"

#ifdef Q_OS_WIN
#include "FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>
// After windows.h, which they need.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

using namespace Qt::StringLiterals;
#endif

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

#ifdef Q_OS_WIN

namespace {

// The shared Windows folder, which Task Manager starts programs in (System32), also where a
// terminal server gives each user a Windows folder of their own.
QString windowsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return QString::fromWCharArray(folder, int(length));
}

}  // namespace

bool startedInProgramsPlace() {
    ProgramFolders folders;
    folders.windowsFolder = windowsFolder();
    folders.programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The installer leaves its uninstaller beside the program; the zip holds none.
    folders.installed =
        QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(u"uninstall.exe"_s))
            .isFile();
    return isProgramsPlace(workingFolder(), folders);
}

QString roamingDataFolder() {
    wchar_t* path = nullptr;
    QString folder;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return folder;
}

#else

bool startedInProgramsPlace() {
    return false;
}

QString roamingDataFolder() {
    return {};
}

#endif

}  // namespace Platform
