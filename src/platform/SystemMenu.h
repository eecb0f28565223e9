#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

namespace Platform {

// An item of the program's own, with a check mark, at the end of a window's system menu (Alt+Space,
// or a right-click on the title bar). Only Windows has such a menu for programs to add to;
// elsewhere available() is false, the window manager's own menu is there instead, and the item
// does nothing.
//
// The item's command reaches the window by three ways: posted by Windows' own menu (a click on
// the title bar's icon), sent to the window procedure, or handed by Qt straight to its window
// procedure after Qt's own Alt+Space menu. Only the window's native events see all three, so the
// window passes them to nativeEventFilter; an application-wide filter sees the posted ones alone.
class SystemMenuItem : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static bool available();
    // The command the item in slot sends with WM_SYSCOMMAND; 0 where there is none.
    static unsigned command(unsigned slot = 0);

    // window is the native window's id (QWidget::winId()); slot numbers the program's items, in
    // the menu's order, from 0; text may have an access key (&).
    SystemMenuItem(quintptr window, unsigned slot, const QString& text, QObject* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;

    // For the window's native events (QWidget::nativeEvent): takes the item's command.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void triggered();

private:
    quintptr window_;
    unsigned slot_;
    bool checked_ = false;
};

}  // namespace Platform
