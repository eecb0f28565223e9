// The application ID and relaunch command as Windows reads them back from the process and the
// window, and taken off the window again before it goes.
#include "TaskbarIdentity.h"

#include <QTest>
#include <QWidget>

#include <windows.h>
// After windows.h, which they need.
#include <propsys.h>
#include <shellapi.h>
#include <shobjidl.h>

using namespace Qt::StringLiterals;

namespace {

constexpr GUID kAppUserModel = {
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};

// The window's property of the number in System.AppUserModel: its text, "<empty>" when it has
// none, or why it could not be read.
QString windowProperty(const QWidget& window, DWORD id) {
    IPropertyStore* store = nullptr;
    const HRESULT opened =
        SHGetPropertyStoreForWindow(reinterpret_cast<HWND>(window.winId()), IID_PPV_ARGS(&store));
    if (FAILED(opened))
        return QStringLiteral("<no property store: 0x%1>").arg(ulong(opened), 0, 16);
    PROPVARIANT value{};
    const HRESULT read = store->GetValue(PROPERTYKEY{kAppUserModel, id}, &value);
    store->Release();
    if (FAILED(read)) return QStringLiteral("<not read: 0x%1>").arg(ulong(read), 0, 16);
    QString text = value.vt == VT_EMPTY    ? QStringLiteral("<empty>")
                   : value.vt == VT_LPWSTR ? QString::fromWCharArray(value.pwszVal)
                                           : QStringLiteral("<type %1>").arg(value.vt);
    PropVariantClear(&value);
    return text;
}

}  // namespace

class TestTaskbarIdentity : public QObject {
    Q_OBJECT
private slots:
    void processId();
    void windowProperties();
};

void TestTaskbarIdentity::processId() {
    Platform::TaskbarIdentity::claimForProcess(u"io.github.vantrelix.Test"_s);
    PWSTR id = nullptr;
    const HRESULT read = GetCurrentProcessExplicitAppUserModelID(&id);
    // Wine takes the ID and gives nothing back.
    if (read == E_NOTIMPL) QSKIP("this Windows does not give the process's ID back");
    const QString given = SUCCEEDED(read) && id ? QString::fromWCharArray(id) : QString();
    CoTaskMemFree(id);
    QCOMPARE(given, u"io.github.vantrelix.Test"_s);
}

void TestTaskbarIdentity::windowProperties() {
    QVERIFY(Platform::TaskbarIdentity::available());
    QWidget window;
    const QString command = uR"("C:\Program Files\ページ\vantrelix.exe" --user-folder)"_s;
    {
        const Platform::TaskbarIdentity identity(window.winId(), u"io.github.vantrelix.Test"_s,
                                                 command, u"Vantrelix"_s);
        const QString id = windowProperty(window, 5);
        // Wine's store of a window's properties takes them and gives nothing back.
        if (id.startsWith(u"<no property store") || id == u"<not read: 0x80004001>")
            QSKIP(qPrintable(u"this Windows keeps no window properties: "_s + id));
        QCOMPARE(id, u"io.github.vantrelix.Test"_s);
        QCOMPARE(windowProperty(window, 2), command);
        QCOMPARE(windowProperty(window, 4), u"Vantrelix"_s);
        QVERIFY2(windowProperty(window, 3).endsWith(u".exe,0"),
                 qPrintable(windowProperty(window, 3)));
    }
    for (const DWORD id : {2, 3, 4, 5}) QCOMPARE(windowProperty(window, id), u"<empty>"_s);
}

QTEST_MAIN(TestTaskbarIdentity)
#include "tst_taskbaridentity.moc"
