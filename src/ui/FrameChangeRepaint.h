#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Repaints a window and every control in it when the frame around it changes. Qt's Wayland
// plugin draws its own title bar into the window's buffer and adds it after the first frame:
// the buffer is then made anew, larger and empty, without Qt's widgets being told. Each control
// repaints only what it thinks changed, so an opaque one that nothing updates (the memo's text
// area) stays empty and shows the desktop through the window.
class FrameChangeRepaint : public QObject {
public:
    explicit FrameChangeRepaint(QWidget& window);

    // Follows the window's native window; call once it exists, again whenever it may be new.
    void watch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QPointer<QWindow> watched_;
    QMargins margins_;
};
