/*
 * Joins the ways to bring the window up, and the paste after a copied row, to the two menu choices
 * that turn them on and off. The constructor makes the connections; start() then listens for show
 * requests and takes the shortcut if it is on. setShortcut() goes through takeShortcut(), which
 * either asks the portal, whose answer reaches portalAnswered() later, or calls grabShortcut() and
 * knows the result at once. What the user has been told is remembered in QSettings across starts.
 */
#include "PaletteAccess.h"

#include "PageWindow.h"
#include "WindowController.h"
#include "WindowServices.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QSettings>
#include <QTimer>

using Platform::GlobalHotkey;
using Platform::PasteTarget;
using Platform::PortalShortcut;

// The parameter is moved from, so the two choices read options_, which must therefore be declared
// before them in the class. The shortcut's choice gets true for --hotkey with keys, false for
// --hotkey none, and nullopt when the option was not given; the paste option can only force its
// choice on.
PaletteAccess::PaletteAccess(WindowServices& services, WindowController& controller,
                             Options options, QObject* parent)
    : QObject(parent),
      services_(services),
      controller_(controller),
      options_(std::move(options)),
      toggle_(services.window(), cameFrom_),
      portal_(this),
      paste_(services, cameFrom_),
      shortcutChoice_(
          services.window(), MenuChoice::Item::Shortcut,
          options_.hotkeyGiven ? std::optional(options_.hotkey.has_value()) : std::nullopt),
      pasteChoice_(services.window(), MenuChoice::Item::Paste,
                   options_.paste ? std::optional(true) : std::nullopt) {
    setPaste(pasteChoice_.isOn());
    connect(&pasteChoice_, &MenuChoice::chosen, this, &PaletteAccess::setPaste);
    connect(&shortcutChoice_, &MenuChoice::chosen, this, &PaletteAccess::setShortcut);
    connect(&showRequests_, &ShowRequests::showRequested, &toggle_, &WindowToggle::bringUp);
    connect(&hotkey_, &GlobalHotkey::pressed, &toggle_, &WindowToggle::toggle);
    connect(&portal_, &PortalShortcut::pressed, &toggle_, &WindowToggle::toggle);
    connect(&portal_, &PortalShortcut::answered, this, &PaletteAccess::portalAnswered);
}

void PaletteAccess::start() {
    // Comes before the question of the shortcut and does not depend on it: show requests are heard
    // with the shortcut off too.
    showRequests_.listen(options_.showAddress);
    // Without the menu, the command line alone decides.
    const bool shortcut = MenuChoice::available() ? shortcutChoice_.isOn() : bool(options_.hotkey);
    if (shortcut) setShortcut(true);
}

// Turning off releases both holders, since either the grab or the portal may have the keys.
// Turning on can fail at once, and the choice is then set back to off.
void PaletteAccess::setShortcut(bool on) {
    if (!on) {
        hotkey_.release();
        portal_.release();
        return;
    }
    // Turned on from the menu after --hotkey none: the usual keys.
    if (!takeShortcut(options_.hotkey.value_or(options_.usualHotkey))) shortcutChoice_.setOn(false);
}

void PaletteAccess::setPaste(bool on) {
    // Dropped first even when turning on: a second connection would call rowCopied twice for one
    // copied row.
    disconnect(pasting_);
    if (on)
        pasting_ = connect(&controller_, &WindowController::rowCopied, &paste_,
                           &PasteAfterCopy::rowCopied);
}

bool PaletteAccess::takeShortcut(QKeyCombination keys) {
    // Under a Wayland compositor an X11 grab sees keys only while an X11 window has the focus:
    // the portal's shortcut is global there, through XWayland too. Its answer comes later.
    if (PortalShortcut::waylandSession() && !portalUnavailable_) {
        // Kept for portalAnswered(), which needs the keys for its messages and for the grab it may
        // fall back to. The true returned here means only that the portal was asked.
        portalKeys_ = keys;
        portal_.bind(keys, services_.window().winId());
        return true;
    }
    return grabShortcut(keys);
}

void PaletteAccess::portalAnswered(PortalShortcut::Outcome outcome, const QString& trigger) {
    const QString name = QKeySequence(portalKeys_).toString(QKeySequence::NativeText);
    switch (outcome) {
        case PortalShortcut::Outcome::Bound:
            // Told again should the desktop later answer otherwise.
            QSettings(QSettings::UserScope, QCoreApplication::applicationName())
                .remove(QLatin1String(kPortalToldKey));
            return;
        case PortalShortcut::Outcome::BoundOther:
            // The shortcut works, so the choice stays on. The trigger is part of the remembered
            // answer, so a change to yet other keys is told again.
            tellOnce(QLatin1String("keys:") + trigger,
                     tr("The desktop gave the shortcut that brings Vantrelix up other keys than "
                        "%1: %2. Use those, or change them in the desktop's keyboard settings.")
                         .arg(name, trigger));
            return;
        case PortalShortcut::Outcome::Declined:
            // Outside tellOnce(), so the choice goes off at every refusal, even when the message
            // has been shown before.
            shortcutChoice_.setOn(false);
            tellOnce(QStringLiteral("declined"),
                     tr("The desktop did not give Vantrelix the shortcut %1. To bring Vantrelix "
                        "up from any program, allow the shortcut in the desktop's settings, or "
                        "add a shortcut in the desktop's keyboard settings that runs: "
                        "vantrelix --show")
                         .arg(name));
            return;
        case PortalShortcut::Outcome::Unavailable:
            // As without a Wayland session: the grab where Qt runs on X11, else the word on
            // the desktop's keyboard settings.
            portalUnavailable_ = true;
            // With portalUnavailable_ set, a later takeShortcut() goes straight to the grab as
            // well.
            if (!grabShortcut(portalKeys_)) shortcutChoice_.setOn(false);
            return;
    }
}

// Only the last answer is stored: the same one twice running is told once, but A, B, A is told
// three times. The message waits for the event loop, and is dropped if this object is gone by
// then.
void PaletteAccess::tellOnce(const QString& answer, const QString& message) {
    QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    if (settings.value(QLatin1String(kPortalToldKey)).toString() == answer) return;
    settings.setValue(QLatin1String(kPortalToldKey), answer);
    QTimer::singleShot(0, this, [this, message] { services_.showMessage(message); });
}

bool PaletteAccess::grabShortcut(QKeyCombination keys) {
    const QString name = QKeySequence(keys).toString(QKeySequence::NativeText);
    QString message;
    switch (hotkey_.grab(keys, services_.window().winId())) {
        case GlobalHotkey::Grab::Held:
            return true;
        case GlobalHotkey::Grab::Taken:
            message = tr("The shortcut %1 is already taken by another program, so it does not "
                         "bring Vantrelix up. Start Vantrelix with --hotkey and other keys, or "
                         "with --hotkey none.")
                          .arg(name);
            break;
        case GlobalHotkey::Grab::UnknownKey:
            message = tr("The shortcut %1 has a key that Vantrelix cannot watch for. Start "
                         "Vantrelix with --hotkey and other keys.")
                          .arg(name);
            break;
        case GlobalHotkey::Grab::Unsupported: {
            // The default keys are not worth a box at start; --help names the way on Wayland.
            if (PasteTarget::support() != PasteTarget::Support::Wayland || !options_.hotkeyGiven)
                return false;
            // Said once for the user, not at every start.
            QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
            if (settings.value(QLatin1String(kWaylandToldKey), false).toBool()) return false;
            // Stored under a key of its own, apart from the portal's answers, so a shortcut bound
            // by the portal does not make this message appear again.
            settings.setValue(QLatin1String(kWaylandToldKey), true);
            message = tr(
                "This Wayland desktop gives programs no shortcut of their own. To bring "
                "Vantrelix up from any program, add a shortcut in the desktop's keyboard settings "
                "that runs: vantrelix --show");
            break;
        }
    }
    // After the window and what start-up has to say.
    QTimer::singleShot(0, this, [this, message] { services_.showMessage(message); });
    // Every grab but Held ends in false, with or without a message, and the callers then turn the
    // choice off.
    return false;
}
