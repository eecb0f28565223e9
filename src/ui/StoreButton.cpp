#include "StoreButton.h"

#include <QShortcutEvent>

StoreButton::StoreButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setShortcut(QKeySequence::Save);
}

bool StoreButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}
