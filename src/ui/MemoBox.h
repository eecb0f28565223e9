#pragma once

#include "TextEntry.h"

#include <QPlainTextEdit>

#include <limits>
#include <optional>
#include <utility>

// The multi-line memo box; reports double-clicks on its text area. It refuses what the user
// types, pastes or drops, and a line break deleted by a key, its context menu's Cut or Delete, or
// text dragged out of it, when one of its lines would grow longer than the line limit: the memo
// stays exactly as it was and says so with refused(). Text set by the program is not limited.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // In UTF-16 code units, for each line; none until set.
    void setLineLimit(int units) { lineLimit_ = units; }
    int lineLimit() const { return lineLimit_; }

signals:
    // Raised after the box's own double-click handling, as for a line box.
    void doubleClicked();
    // Text was not taken: a line would have been length units long.
    void refused(TextEntry entry, qsizetype length);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether text fits in place of the characters from..to; refused() when not.
    bool fits(int from, int to, QStringView text, TextEntry entry);
    // Whether deleting the selection fits; refused() when not.
    bool selectionFits();
    bool keyFits(const QKeyEvent* event);
    // The characters a key would delete, as from..to; none when it deletes none.
    std::optional<std::pair<int, int>> deletedBy(const QKeyEvent* event) const;

    int lineLimit_ = std::numeric_limits<int>::max();
    // A press on the selection, where Qt starts a drag once the mouse moves far enough.
    bool pressedOnSelection_ = false;
    QPoint pressedAt_;
};
