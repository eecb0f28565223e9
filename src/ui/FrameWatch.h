#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Mends what Qt's Wayland plugin gets wrong when it adds its own title bar to a fixed-size window
// after the window first appears (as on GNOME, which draws none for Wayland clients):
// - the buffer is made anew, larger and empty, without Qt's widgets being told; each control
//   repaints only what it thinks changed, so an opaque one that nothing updates (the memo's text
//   area) would stay empty and show the desktop through the window (Qt 6.4);
// - the compositor was told the fixed size without the title bar, so it gives the window its
//   client area's size and Qt fits the title bar inside it, cutting off the window's bottom row
//   and the store button (Qt 6.8).
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget& window);

    // Follows the window's native window; call once it exists, again whenever it may be new.
    void watch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refitFixedSize();

    QWidget& window_;
    QPointer<QWindow> watched_;
    QMargins margins_;
};
