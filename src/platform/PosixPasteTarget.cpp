#include "PasteTarget.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {

namespace {

constexpr char kActiveWindow[] = "_NET_ACTIVE_WINDOW";

// Adds the root window's property changes to what Qt already asked of it.
void followRootProperties(xcb_connection_t* c, xcb_window_t root) {
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (auto* const attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
        mask |= attributes->your_event_mask;
        std::free(attributes);
    }
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

}  // namespace

PasteTarget::Support PasteTarget::support() {
    if (X11::connection()) return Support::Available;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return Support::Wayland;
    return Support::Unavailable;
}

PasteTarget::PasteTarget(QObject* parent) : QObject(parent) {
    xcb_connection_t* const c = X11::connection();
    if (!c) return;
    followRootProperties(c, X11::rootWindow());
    QCoreApplication::instance()->installNativeEventFilter(this);
    noteActive(X11::cardinalProperty(X11::rootWindow(), kActiveWindow));
}

PasteTarget::~PasteTarget() {
    if (X11::connection()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool PasteTarget::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* const event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* const change = static_cast<const xcb_property_notify_event_t*>(message);
    static const xcb_atom_t active = X11::atom(kActiveWindow);
    if (change->window == X11::rootWindow() && change->atom == active)
        noteActive(X11::cardinalProperty(change->window, kActiveWindow));
    return false;
}

bool PasteTarget::isOpen(quintptr window) {
    xcb_connection_t* const c = X11::connection();
    if (!c || window == 0) return false;
    auto* const attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)), nullptr);
    std::free(attributes);
    return attributes != nullptr;
}

bool PasteTarget::isActive(quintptr window) {
    return window != 0 && activeWindow() == window;
}

quintptr PasteTarget::activeWindow() {
    return X11::connection() ? X11::cardinalProperty(X11::rootWindow(), kActiveWindow) : 0;
}

QString PasteTarget::title(quintptr window) {
    const auto id = static_cast<std::uint32_t>(window);
    const QByteArray name = X11::textProperty(id, "_NET_WM_NAME", "UTF8_STRING");
    if (!name.isEmpty()) return QString::fromUtf8(name);
    return QString::fromLatin1(X11::textProperty(id, "WM_NAME", "STRING"));
}

// As a pager asks (source 2): window managers that hold back a program's own requests for the
// focus follow these.
bool PasteTarget::activate(quintptr window) {
    xcb_connection_t* const c = X11::connection();
    if (!c || window == 0) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = X11::atom(kActiveWindow);
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        c, 0, X11::rootWindow(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* const error = xcb_request_check(c, sent);
    std::free(error);
    return error == nullptr;
}

void PasteTarget::allowActivation() {}

bool PasteTarget::sendPaste() {
    Display* const display = X11::display();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    if (control == 0 || v == 0) return false;
    const bool sent = XTestFakeKeyEvent(display, control, True, CurrentTime) &&
                      XTestFakeKeyEvent(display, v, True, CurrentTime) &&
                      XTestFakeKeyEvent(display, v, False, CurrentTime) &&
                      XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
    return sent;
}

}  // namespace Platform
