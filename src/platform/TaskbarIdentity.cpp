#include "TaskbarIdentity.h"

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>

#include <string>
#include <utility>

#include <windows.h>
// After windows.h, which they need.
#include <propsys.h>
#include <shellapi.h>
#include <shobjidl.h>
#endif

namespace Platform {

#ifdef Q_OS_WIN

namespace {

// The properties of System.AppUserModel, by their number in its format.
constexpr GUID kAppUserModel = {
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
constexpr PROPERTYKEY kRelaunchCommand{kAppUserModel, 2};
constexpr PROPERTYKEY kRelaunchIconResource{kAppUserModel, 3};
constexpr PROPERTYKEY kRelaunchDisplayNameResource{kAppUserModel, 4};
constexpr PROPERTYKEY kId{kAppUserModel, 5};

// Sets each of the window's properties to its text; an empty text takes it off.
void setProperties(HWND window, std::initializer_list<std::pair<PROPERTYKEY, QString>> values) {
    IPropertyStore* store = nullptr;
    if (FAILED(SHGetPropertyStoreForWindow(window, IID_PPV_ARGS(&store)))) return;
    for (const auto& [key, text] : values) {
        // The store keeps a copy of the value.
        std::wstring wide = text.toStdWString();
        PROPVARIANT value{};
        if (!text.isEmpty()) {
            value.vt = VT_LPWSTR;
            value.pwszVal = wide.data();
        }
        store->SetValue(key, value);
    }
    store->Release();
}

}  // namespace

bool TaskbarIdentity::available() {
    return true;
}

void TaskbarIdentity::claimForProcess(const QString& appId) {
    SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<PCWSTR>(appId.utf16()));
}

TaskbarIdentity::TaskbarIdentity(quintptr window, const QString& appId,
                                 const QString& relaunchCommand, const QString& displayName)
    : window_(window) {
    // The icon is the executable's first, as on the shortcut.
    const QString icon =
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + QStringLiteral(",0");
    // The command and its name count only together.
    setProperties(reinterpret_cast<HWND>(window_), {{kId, appId},
                                                    {kRelaunchCommand, relaunchCommand},
                                                    {kRelaunchDisplayNameResource, displayName},
                                                    {kRelaunchIconResource, icon}});
}

TaskbarIdentity::~TaskbarIdentity() {
    setProperties(reinterpret_cast<HWND>(window_), {{kRelaunchIconResource, {}},
                                                    {kRelaunchDisplayNameResource, {}},
                                                    {kRelaunchCommand, {}},
                                                    {kId, {}}});
}

#else

// Desktops on Linux match the window to its desktop entry by the name Qt gives it.
bool TaskbarIdentity::available() {
    return false;
}

void TaskbarIdentity::claimForProcess(const QString&) {}

TaskbarIdentity::TaskbarIdentity(quintptr window, const QString&, const QString&, const QString&)
    : window_(window) {}

TaskbarIdentity::~TaskbarIdentity() = default;

#endif

}  // namespace Platform
