#pragma once

#include <QString>

// Where a program started without a page folder must not keep pages: Windows' own folder, where
// Task Manager's "Run new task" starts programs, and the folder the installer put the program
// in, where a shortcut made from the installed program starts it. The program's folder
// unpacked from the zip is neither: its pages are beside it. ProgramFolders.cpp holds the rule,
// built and tested on every system, beside what it asks of Windows.
namespace Platform {

struct ProgramFolders {
    QString windowsFolder;   // empty where there is none
    QString programFolder;   // the folder the running program is in
    bool installed = false;  // the installer put the program there
};

// Whether folder is the Windows folder or in it, or the installed program's folder or in it,
// by Windows' rules for names: either separator, any case.
bool isProgramsPlace(const QString& folder, const ProgramFolders& folders);

// Whether the working folder is such a place; never on Linux, where the folder a program is
// started in is the user's choice.
bool startedInProgramsPlace();

// The folder of the user's roaming application data, %APPDATA%; empty where there is none.
QString roamingDataFolder();

}  // namespace Platform
