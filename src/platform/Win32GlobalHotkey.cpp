/*
 * Registers one system-wide key combination with Windows and turns its presses into the pressed
 * signal. grab translates the Qt key and modifiers, registers them against a window and installs
 * this object as a native event filter, which then picks WM_HOTKEY out of the application's
 * messages. held_ covers the registration and the filter together, so release undoes both or does
 * nothing.
 */
#include "GlobalHotkey.h"

#include <QCoreApplication>

#include <windows.h>

namespace Platform {

namespace {

// The program's one hot key; ids below 0xC000 are the program's own.
constexpr int kHotkeyId = 0x5658;

constexpr struct {
    int key;
    UINT virtualKey;
} kVirtualKeys[] = {
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Home, VK_HOME},       {Qt::Key_End, VK_END},         {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_Left, VK_LEFT},       {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Down, VK_DOWN},       {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Minus, VK_OEM_MINUS},
};

// Gives 0 for a key without a mapping, which grab reports as UnknownKey before it registers
// anything.
UINT virtualKeyOf(Qt::Key key) {
    // Letters and digits are their own virtual keys.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    // Both ranges run without gaps, so the offset carries over: Key_F5 is 4 past Key_F1 and gives
    // VK_F1 + 4, which is VK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    for (const auto& entry : kVirtualKeys)
        if (entry.key == key) return entry.virtualKey;
    return 0;
}

UINT modifiersOf(Qt::KeyboardModifiers modifiers) {
    // A held key sends one WM_HOTKEY, not one per repeat.
    UINT mask = MOD_NOREPEAT;
    if (modifiers & Qt::ShiftModifier) mask |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= MOD_ALT;
    if (modifiers & Qt::MetaModifier) mask |= MOD_WIN;
    return mask;
}

}  // namespace

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {}

GlobalHotkey::~GlobalHotkey() {
    release();
}

GlobalHotkey::Grab GlobalHotkey::grab(QKeyCombination keys, quintptr window) {
    // The old key goes first, while window_ still names the window it was registered with; it
    // stays released even if the new grab fails.
    release();
    const UINT virtualKey = virtualKeyOf(keys.key());
    if (virtualKey == 0) return Grab::UnknownKey;
    window_ = window;
    key_ = virtualKey;
    modifiers_ = modifiersOf(keys.keyboardModifiers());
    if (!RegisterHotKey(reinterpret_cast<HWND>(window), kHotkeyId, modifiers_, key_))
        return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? Grab::Taken : Grab::Unsupported;
    // Set only after success, so a failed grab leaves release nothing to undo.
    held_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return Grab::Held;
}

void GlobalHotkey::release() {
    if (!held_) return;
    held_ = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    UnregisterHotKey(reinterpret_cast<HWND>(window_), kHotkeyId);
}

// WM_HOTKEY is posted: Qt hands it to the filters as it takes it from the queue.
bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* const msg = static_cast<const MSG*>(message);
    // Another window's hot key may carry the same id, so the window must match too.
    if (msg->message != WM_HOTKEY || msg->wParam != kHotkeyId ||
        msg->hwnd != reinterpret_cast<HWND>(window_))
        return false;
    emit pressed();
    if (result) *result = 0;
    return true;
}

}  // namespace Platform
