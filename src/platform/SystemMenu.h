#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

namespace Platform {

// An item of the program's own, with a check mark, at the end of a window's system menu (Alt+Space,
// or a right-click on the title bar). Only Windows has such a menu for programs to add to;
// elsewhere available() is false, the window manager's own menu is there instead, and the item
// does nothing.
class SystemMenuItem : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static bool available();
    // The command the item sends with WM_SYSCOMMAND; 0 where there is none.
    static unsigned command();

    // window is the native window's id (QWidget::winId()); text may have an access key (&).
    SystemMenuItem(quintptr window, const QString& text, QObject* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void triggered();

private:
    quintptr window_;
    bool checked_ = false;
};

}  // namespace Platform
