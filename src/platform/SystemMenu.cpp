#include "SystemMenu.h"

#ifdef Q_OS_WIN
#include <QMetaObject>

#include <windows.h>
#endif

namespace Platform {

bool SystemMenuItem::isChecked() const {
    return checked_;
}

#ifdef Q_OS_WIN

namespace {

// A program's own system commands lie below 0xF000 with the four low bits clear: Windows uses
// those bits itself.
constexpr UINT kFirstCommand = 0x0110;
constexpr UINT kCommandStep = 0x0010;

HWND handleOf(quintptr window) {
    return reinterpret_cast<HWND>(window);
}

}  // namespace

bool SystemMenuItem::available() {
    return true;
}

unsigned SystemMenuItem::command(unsigned slot) {
    return kFirstCommand + slot * kCommandStep;
}

SystemMenuItem::SystemMenuItem(quintptr window, unsigned slot, const QString& text, QObject* parent)
    : QObject(parent), window_(window), slot_(slot) {
    if (const HMENU menu = GetSystemMenu(handleOf(window), FALSE)) {
        // The program's items apart from Windows' own.
        if (slot == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, command(slot), reinterpret_cast<const wchar_t*>(text.utf16()));
    }
}

void SystemMenuItem::setChecked(bool checked) {
    checked_ = checked;
    if (const HMENU menu = GetSystemMenu(handleOf(window_), FALSE))
        CheckMenuItem(menu, command(slot_), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool SystemMenuItem::nativeEventFilter(const QByteArray& eventType, void* message,
                                       qintptr* result) {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* const msg = static_cast<const MSG*>(message);
    if (msg->hwnd != handleOf(window_) || msg->message != WM_SYSCOMMAND ||
        (msg->wParam & 0xFFF0) != command(slot_))
        return false;
    // Qt may be inside its menu's call still; the window's flags change after it.
    QMetaObject::invokeMethod(this, &SystemMenuItem::triggered, Qt::QueuedConnection);
    if (result) *result = 0;
    return true;
}

#else

bool SystemMenuItem::available() {
    return false;
}

unsigned SystemMenuItem::command(unsigned) {
    return 0;
}

SystemMenuItem::SystemMenuItem(quintptr window, unsigned slot, const QString&, QObject* parent)
    : QObject(parent), window_(window), slot_(slot) {}

void SystemMenuItem::setChecked(bool checked) {
    checked_ = checked;
}

bool SystemMenuItem::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

#endif

}  // namespace Platform
