#pragma once

#include <QString>

// The command that starts the program again on the pages the window shows, for a taskbar button
// pinned from the window: the per-user folder as --user-folder, any other folder by its path.
// Quoted by Windows' rules for arguments, where backslashes before a quote are doubled.
QString relaunchCommand(const QString& program, const QString& folder, bool userFolder);
