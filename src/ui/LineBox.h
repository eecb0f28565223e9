#pragma once

#include <QLineEdit>

// A one-line text box that reports double-clicks.
class LineBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    // Raised after the box's own double-click handling, so a handler that empties the box wins
    // over the word selection.
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
