#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

namespace Platform {

// The window the user was in before this program's, followed as the active window changes, and
// the paste keystroke (Ctrl+V) sent to it. Windows of this program are never taken. X11:
// _NET_ACTIVE_WINDOW and XTest; Windows: the foreground window, SetForegroundWindow and
// SendInput. Native Wayland lets no program send keys to another.
class PasteTarget : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Support { Available, Wayland, Unavailable };
    static Support support();

    explicit PasteTarget(QObject* parent = nullptr);
    ~PasteTarget() override;
    PasteTarget(const PasteTarget&) = delete;
    PasteTarget& operator=(const PasteTarget&) = delete;

    // The last other window that was active; 0 before there was one.
    quintptr last() const { return last_; }
    // Whether the window still exists.
    static bool isOpen(quintptr window);
    static bool isActive(quintptr window);
    // The window the desktop has made active; 0 where it does not say.
    static quintptr activeWindow();
    // Its title, as its title bar shows it.
    static QString title(quintptr window);
    // Asks for the window to be raised, restored if minimised, and given the focus.
    static bool activate(quintptr window);
    // Lets the program that holds the foreground hand it to this one's window (Windows); a
    // second start does so before it asks the first to come forward.
    static void allowActivation();
    // Ctrl+V, as typed, to the window with the focus.
    static bool sendPaste();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Called by the system's watch on the active window.
    void noteActive(quintptr window);

private:
    quintptr last_ = 0;
};

// Whether the native window is one of this program's.
bool isOwnWindow(quintptr window);

}  // namespace Platform
