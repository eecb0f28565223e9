#pragma once

#include <QObject>

class QWidget;
namespace Platform {
class PasteTarget;
}

// Brings the window up from wherever the user is, and sends it back: what the global shortcut
// and `vantrelix --show` do.
class WindowToggle : public QObject {
    Q_OBJECT
public:
    WindowToggle(QWidget& window, const Platform::PasteTarget& cameFrom, QObject* parent = nullptr);

    // Raises the window, restored if minimised, and gives it the focus.
    void bringUp();
    // bringUp(), or, while the program is the active one, hands the focus back to the window
    // the user came from and lowers this one under it (minimises it when that one has gone).
    void toggle();

private:
    QWidget& window_;
    const Platform::PasteTarget& cameFrom_;
};
