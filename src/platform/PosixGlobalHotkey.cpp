#include "GlobalHotkey.h"

#include "X11Connection.h"

#include <QCoreApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Platform {

namespace {

constexpr unsigned kAsked =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

unsigned modifiersOf(Qt::KeyboardModifiers modifiers) {
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}

// The modifier bit that Num Lock sets; Mod2 on most keyboards, but the map decides.
unsigned numLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* const map = XGetModifierMapping(display);
    if (!map) return XCB_MOD_MASK_2;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask ? mask : unsigned{XCB_MOD_MASK_2};
}

// The same keys with Num Lock and Caps Lock on or off: the grab is for each state.
QList<unsigned> lockVariants(unsigned numLock) {
    return {0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock};
}

bool isAccessError(xcb_generic_error_t* error) {
    const bool access = error && error->error_code == XCB_ACCESS;
    std::free(error);
    return access;
}

}  // namespace

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey() {
    release();
}

GlobalHotkey::Grab GlobalHotkey::grab(QKeyCombination keys, quintptr window) {
    release();
    xcb_connection_t* const c = X11::connection();
    Display* const display = X11::display();
    if (!c || !display) return Grab::Unsupported;
    const KeySym symbol = X11::keySymbolOf(keys.key());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) return Grab::UnknownKey;
    window_ = window;
    key_ = code;
    modifiers_ = modifiersOf(keys.keyboardModifiers());
    const xcb_window_t root = X11::rootWindow();
    // Every request is sent before any answer is waited for; BadAccess means another client
    // holds the same keys.
    QList<xcb_void_cookie_t> cookies;
    for (const unsigned lock : lockVariants(numLockMask(display)))
        // Not to the owner's windows: pressed in this program's own window, the keys would
        // otherwise go to its box as typing, and their release past the filter below.
        cookies << xcb_grab_key_checked(c, 0, root, static_cast<uint16_t>(modifiers_ | lock),
                                        static_cast<xcb_keycode_t>(key_), XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    bool taken = false;
    for (const xcb_void_cookie_t cookie : cookies)
        taken = isAccessError(xcb_request_check(c, cookie)) || taken;
    held_ = true;
    if (taken) {
        release();
        return Grab::Taken;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    return Grab::Held;
}

void GlobalHotkey::release() {
    if (!held_) return;
    held_ = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_connection_t* const c = X11::connection();
    Display* const display = X11::display();
    if (!c || !display) return;
    for (const unsigned lock : lockVariants(numLockMask(display)))
        xcb_ungrab_key(c, static_cast<xcb_keycode_t>(key_), X11::rootWindow(),
                       static_cast<uint16_t>(modifiers_ | lock));
    xcb_flush(c);
}

// Left to Qt as well (false), which takes the key's time as the user's last: the window's
// activation then carries it, and window managers that keep programs from stealing the focus
// let it through.
bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* const event = static_cast<const xcb_generic_event_t*>(message);
    const unsigned type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* const key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->detail != key_ || key->event != X11::rootWindow()) return false;
    // The modifiers may be let go first: a release of the key ends the press in any state.
    // Without detectable repeat, a repeat comes as a release and a press of the same time.
    if (type == XCB_KEY_RELEASE) {
        down_ = false;
        releasedAt_ = key->time;
        return false;
    }
    if ((key->state & kAsked) != modifiers_ || down_ || key->time == releasedAt_) return false;
    down_ = true;
    emit pressed();
    return false;
}

}  // namespace Platform
