/*
 * Gives Windows the text that explains why a window is holding up shutdown or logout; an empty
 * reason withdraws it, and nothing is stored here.
 */
#include "LogoutInhibitor.h"

#include <windows.h>

namespace Platform {

struct LogoutInhibitor::State {};

LogoutInhibitor::LogoutInhibitor(QObject* parent) : QObject(parent) {}

LogoutInhibitor::~LogoutInhibitor() = default;

void LogoutInhibitor::setReason(quintptr window, const QString& reason) {
    const HWND handle = reinterpret_cast<HWND>(window);
    if (reason.isEmpty())
        ShutdownBlockReasonDestroy(handle);
    else
        ShutdownBlockReasonCreate(handle, reinterpret_cast<const wchar_t*>(reason.utf16()));
}

}  // namespace Platform
