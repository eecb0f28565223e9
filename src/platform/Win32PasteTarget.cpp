/*
 * Tracks the foreground window through a WinEvent hook that feeds noteActive, and can bring a
 * window to the front and type Ctrl+V. The hook's callback reaches the object through the
 * file-wide follower pointer, so it serves one PasteTarget at a time. sendPaste names no window:
 * the keys go wherever the keyboard focus is, so the target must be active first.
 */
#include "PasteTarget.h"

#include <QCoreApplication>

#include <windows.h>

#include <array>

namespace Platform {

namespace {

// The one follower that the system's callback reaches; WinEvent hooks carry no context.
PasteTarget* follower = nullptr;
HWINEVENTHOOK hook = nullptr;

void CALLBACK foregroundChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD,
                                DWORD) {
    // Other object ids stand for parts of a window, such as its caret or a menu.
    if (follower && object == OBJID_WINDOW)
        follower->noteActive(reinterpret_cast<quintptr>(window));
}

bool ownProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

HWND handleOf(quintptr window) {
    return reinterpret_cast<HWND>(window);
}

}  // namespace

PasteTarget::Support PasteTarget::support() {
    return Support::Available;
}

// Out of context, the hook's calls come through this thread's message loop.
PasteTarget::PasteTarget(QObject* parent) : QObject(parent) {
    follower = this;
    hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                           foregroundChanged, 0, 0, WINEVENT_OUTOFCONTEXT);
    // The hook reports only later changes, so the window already in front is noted here, unless it
    // belongs to this program.
    const HWND foreground = GetForegroundWindow();
    if (foreground && !ownProcess(foreground)) noteActive(reinterpret_cast<quintptr>(foreground));
}

PasteTarget::~PasteTarget() {
    // Windows removes a hook only from the thread that set it, so the object must be destroyed on
    // the thread that made it.
    if (hook) UnhookWinEvent(hook);
    hook = nullptr;
    follower = nullptr;
}

bool PasteTarget::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    return false;
}

bool PasteTarget::isOpen(quintptr window) {
    return window != 0 && IsWindow(handleOf(window));
}

bool PasteTarget::isActive(quintptr window) {
    return window != 0 && GetForegroundWindow() == handleOf(window);
}

quintptr PasteTarget::activeWindow() {
    return reinterpret_cast<quintptr>(GetForegroundWindow());
}

QString PasteTarget::title(quintptr window) {
    // A title longer than 511 characters is cut to leave room for the terminating null; no title
    // or a failed call gives an empty string.
    std::array<wchar_t, 512> text{};
    const int length = GetWindowTextW(handleOf(window), text.data(), int(text.size()));
    return QString::fromWCharArray(text.data(), length > 0 ? length : 0);
}

bool PasteTarget::activate(quintptr window) {
    const HWND handle = handleOf(window);
    if (!IsWindow(handle)) return false;
    // SetForegroundWindow does not restore a minimized window by itself.
    if (IsIconic(handle)) ShowWindow(handle, SW_RESTORE);
    return SetForegroundWindow(handle) != FALSE;
}

void PasteTarget::allowActivation() {
    AllowSetForegroundWindow(ASFW_ANY);
}

bool PasteTarget::sendPaste() {
    std::array<INPUT, 4> keys{};
    const WORD codes[] = {VK_CONTROL, 'V', 'V', VK_CONTROL};
    // Entries 0 and 1 press Ctrl and V, 2 and 3 let go of V and then Ctrl, so neither key stays
    // down.
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    return SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

}  // namespace Platform
