#pragma once

#include "TextEntry.h"

#include <QClipboard>
#include <QLineEdit>

#include <limits>

// A one-line text box that reports double-clicks, and that refuses what the user types, pastes
// or drops when its line would grow longer than the line limit: the box stays exactly as it was
// and says so with refused(). Text set by the program is not limited.
class LineBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // In UTF-16 code units; none until set.
    void setLineLimit(int units) { lineLimit_ = units; }
    int lineLimit() const { return lineLimit_; }

    // Paste, when the clipboard's text fits.
    void pasteWithin();

signals:
    // Raised after the box's own double-click handling, so a handler that empties the box wins
    // over the word selection.
    void doubleClicked();
    // Text was not taken: the line would have been length units long.
    void refused(TextEntry entry, qsizetype length);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether the clipboard's text fits in place of the selection; refused() when not.
    bool clipboardFits(QClipboard::Mode mode);
    // Whether text fits in place of replaced units of the line; refused() when not.
    bool fits(QStringView text, qsizetype replaced, TextEntry entry);

    int lineLimit_ = std::numeric_limits<int>::max();
};
