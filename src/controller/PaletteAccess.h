#pragma once

#include "GlobalHotkey.h"
#include "MenuChoice.h"
#include "PasteAfterCopy.h"
#include "PasteTarget.h"
#include "PortalShortcut.h"
#include "ShowRequests.h"
#include "WindowToggle.h"

#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>

class WindowController;
class WindowServices;

// The ways to the window from other programs: the global shortcut, `vantrelix --show` and, with
// --paste, Copy that pastes into the window the user came from. On a Wayland session the
// shortcut is the desktop portal's, where the desktop offers one; elsewhere, and where it does
// not, the grab of GlobalHotkey.
class PaletteAccess : public QObject {
    Q_OBJECT
public:
    // The setting that remembers that the user was told once where Wayland's shortcut goes.
    static constexpr char kWaylandToldKey[] = "waylandShortcutTold";
    // What was last told of the portal's answer, so that the same answer is told once.
    static constexpr char kPortalToldKey[] = "portalShortcutTold";

    struct Options {
        std::optional<QKeyCombination> hotkey;
        // Asked for with --hotkey: where it cannot be had, the user hears why.
        bool hotkeyGiven = false;
        // What the system menu turns on after --hotkey none.
        QKeyCombination usualHotkey;
        bool paste = false;
        // ShowRequests::addressFor the page folder.
        QString showAddress;
    };

    PaletteAccess(WindowServices& services, WindowController& controller, Options options,
                  QObject* parent = nullptr);

    // Once the window is shown: listens for --show and takes the shortcut, saying when it
    // cannot be had.
    void start();

private:
    // Whether the keys are held, or asked of the portal; why not is said.
    bool takeShortcut(QKeyCombination keys);
    bool grabShortcut(QKeyCombination keys);
    void portalAnswered(Platform::PortalShortcut::Outcome outcome, const QString& trigger);
    // Once per user for the same answer.
    void tellOnce(const QString& answer, const QString& message);
    void setShortcut(bool on);
    void setPaste(bool on);

    WindowServices& services_;
    WindowController& controller_;
    Options options_;
    Platform::PasteTarget cameFrom_;
    WindowToggle toggle_;
    ShowRequests showRequests_;
    Platform::GlobalHotkey hotkey_;
    // A child, so that its answers can be followed from outside.
    Platform::PortalShortcut portal_;
    // The keys last asked of the portal; whether it answered that it has no shortcuts (for
    // this run).
    QKeyCombination portalKeys_;
    bool portalUnavailable_ = false;
    PasteAfterCopy paste_;
    // On Windows the system menu turns both on and off, as the user last chose.
    MenuChoice shortcutChoice_;
    MenuChoice pasteChoice_;
    QMetaObject::Connection pasting_;
};
