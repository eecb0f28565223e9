#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QObject>

namespace Platform {

// A key combination that reaches the program from whichever window has the focus. X11: a passive
// grab on the root window, in every state of Num Lock and Caps Lock. Windows: RegisterHotKey.
// Wayland gives programs no such grab: there the desktop portal is asked (PortalShortcut).
class GlobalHotkey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Grab { Held, Taken, Unsupported, UnknownKey };

    explicit GlobalHotkey(QObject* parent = nullptr);
    ~GlobalHotkey() override;
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    // window is the native id of the window the keys are for (QWidget::winId()); keys held
    // before are let go first.
    Grab grab(QKeyCombination keys, quintptr window);
    void release();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void pressed();

private:
    quintptr window_ = 0;
    // X11: the key's code and the modifiers asked for; Windows: the hot key's id.
    unsigned key_ = 0;
    unsigned modifiers_ = 0;
    bool held_ = false;
    // X11 repeats a held key: the first press counts, until the key is let go.
    bool down_ = false;
    unsigned long releasedAt_ = 0;
};

}  // namespace Platform
