#include "X11Connection.h"

#include <QGuiApplication>

#include <X11/X.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Platform::X11 {

namespace {

QNativeInterface::QX11Application* x11() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

// Qt's keys that have a fixed X keysym; letters and digits go by their code.
constexpr struct {
    int key;
    KeySym symbol;
} kKeySymbols[] = {
    {Qt::Key_Space, XK_space},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_Comma, XK_comma},
    {Qt::Key_Period, XK_period},
    {Qt::Key_Slash, XK_slash},
    {Qt::Key_Semicolon, XK_semicolon},
    {Qt::Key_Minus, XK_minus},
};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

}  // namespace

xcb_connection_t* connection() {
    auto* const native = x11();
    return native ? native->connection() : nullptr;
}

_XDisplay* display() {
    auto* const native = x11();
    return native ? native->display() : nullptr;
}

std::uint32_t rootWindow() {
    xcb_connection_t* const c = connection();
    if (!c) return 0;
    const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

std::uint32_t atom(const char* name) {
    xcb_connection_t* const c = connection();
    if (!c) return XCB_ATOM_NONE;
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::uint32_t cardinalProperty(std::uint32_t window, const char* name) {
    xcb_connection_t* const c = connection();
    if (!c) return 0;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

QByteArray textProperty(std::uint32_t window, const char* name, const char* type) {
    xcb_connection_t* const c = connection();
    if (!c) return {};
    // A title longer than 4 KiB is cut; the note shows far less of it.
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(name), atom(type), 0, 1024), nullptr));
    if (!reply || reply->format != 8) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

unsigned long keySymbolOf(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return XK_F1 + (key - Qt::Key_F1);
    for (const auto& entry : kKeySymbols)
        if (entry.key == key) return entry.symbol;
    return NoSymbol;
}

}  // namespace Platform::X11
