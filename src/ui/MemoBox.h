#pragma once

#include <QPlainTextEdit>

// The multi-line memo box; reports double-clicks on its text area.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    // Raised after the box's own double-click handling, as for a line box.
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
