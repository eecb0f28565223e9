#include "ProgramFolders.h"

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

namespace Platform {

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

}  // namespace Platform
