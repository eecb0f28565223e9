#pragma once

#include <QString>
#include <QtGlobal>

// How Windows' taskbar tells the program's windows apart: by an application ID, the same for the
// process, its window and the Start menu shortcut the installer makes, so that they share one
// taskbar button, and a button pinned from the window starts the program as that shortcut does.
// On other systems nothing is done.
namespace Platform {

class TaskbarIdentity {
public:
    // Whether the system has such IDs; elsewhere nothing here asks for the native window.
    static bool available();
    // The ID of every window of the process; before the first window is made.
    static void claimForProcess(const QString& appId);

    // Gives the window (its native handle) the ID and the command, named displayName, that a
    // button pinned from it starts the program with, for as long as this lives: Windows wants
    // them taken off before the window goes.
    TaskbarIdentity(quintptr window, const QString& appId, const QString& relaunchCommand,
                    const QString& displayName);
    ~TaskbarIdentity();
    TaskbarIdentity(const TaskbarIdentity&) = delete;
    TaskbarIdentity& operator=(const TaskbarIdentity&) = delete;

private:
    [[maybe_unused]] quintptr window_;  // only Windows has a use for it
};

}  // namespace Platform
