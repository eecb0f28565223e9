#pragma once

#include <QByteArray>
#include <Qt>

#include <cstdint>

struct xcb_connection_t;
struct _XDisplay;

namespace Platform::X11 {

// Qt's own connection to the X server, when the program runs on X11 (null otherwise): what the
// root window's key grabs and properties go through, so that their events arrive in Qt's loop.
xcb_connection_t* connection();
_XDisplay* display();
std::uint32_t rootWindow();
std::uint32_t atom(const char* name);
// The window property of 32-bit items, its first value; 0 where there is none.
std::uint32_t cardinalProperty(std::uint32_t window, const char* name);
QByteArray textProperty(std::uint32_t window, const char* name, const char* type);
// The X keysym of Qt's key, which the global shortcut's grab and the portal's trigger both name;
// 0 (NoSymbol) for a key without a fixed one. Needs no connection.
unsigned long keySymbolOf(Qt::Key key);

}  // namespace Platform::X11
