#pragma once

#include "MenuChoice.h"

#include <QObject>

class PageWindow;

// Keeps the window above the others, as a palette users paste from into other programs: with
// --on-top, or as the user chose in the window's system menu on Windows, where no window manager
// offers it. That choice is the program's only setting, kept for the user (in the registry on
// Windows).
class AlwaysOnTop : public QObject {
    Q_OBJECT
public:
    // The setting's key under the program's name.
    static const char* key() { return MenuChoice::key(MenuChoice::Item::AlwaysOnTop); }

    // Before the window is first shown; forced is --on-top.
    AlwaysOnTop(PageWindow& window, bool forced, QObject* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    // The system menu's item, or null where there is no such menu.
    Platform::SystemMenuItem* menuItem() const { return choice_.menuItem(); }

private:
    PageWindow& window_;
    MenuChoice choice_;
};
