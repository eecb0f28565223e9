#pragma once

#include <QPushButton>

// 記憶, which Ctrl+S presses from any control of the window. The key is the button's own
// shortcut, so that screen readers say it with the button; it clicks at once, where Qt's
// buttons would show a pressed look for a moment first and click after it.
class StoreButton : public QPushButton {
    Q_OBJECT
public:
    StoreButton(const QString& caption, QWidget* parent);

protected:
    bool event(QEvent* event) override;
};
