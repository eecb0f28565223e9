#include "LineBox.h"

#include <QContextMenuEvent>
#include <QDragLeaveEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

bool LineBox::fits(QStringView text, qsizetype replaced, TextEntry entry) {
    // The line-folding validator makes each line break one space, CR LF as one.
    const qsizetype length = this->text().size() - replaced + text.size() - text.count(u"\r\n");
    if (length <= lineLimit_) return true;
    emit refused(entry, length);
    return false;
}

bool LineBox::clipboardFits(QClipboard::Mode mode) {
    // Measured before the box takes it: a long text taken, even to be undone, costs the box
    // minutes (an undo step for every character) and lays the whole line out.
    return fits(QGuiApplication::clipboard()->text(mode), selectedText().size(), TextEntry::Pasted);
}

void LineBox::pasteWithin() {
    if (!isReadOnly() && clipboardFits(QClipboard::Clipboard)) paste();
}

void LineBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void LineBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on X11; the box deselects first.
    QClipboard* const clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly() &&
        !fits(clipboard->text(QClipboard::Selection), 0, TextEntry::Pasted)) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // Ctrl+Shift+Insert pastes the selection where there is one, as in Qt's boxes.
        const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                               event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!clipboardFits(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            event->accept();
            return;
        }
    }
    const QString typed = typedText(event);
    if (!typed.isEmpty() && !isReadOnly() &&
        !fits(typed, selectedText().size(), TextEntry::Typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() &&
        !fits(commit, selectedText().size() + event->replacementLength(), TextEntry::Typed)) {
        // The composition ends without its text, and nothing else changes.
        QInputMethodEvent ended;
        QLineEdit::inputMethodEvent(&ended);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void LineBox::dropEvent(QDropEvent* event) {
    // A drop goes in at the point dropped on, beside any selection.
    if (!isReadOnly() && event->mimeData()->hasText() &&
        !fits(event->mimeData()->text(), 0, TextEntry::Dropped)) {
        event->ignore();
        // The drop point the drag drew goes, as when a drag leaves.
        QDragLeaveEvent left;
        QLineEdit::dragLeaveEvent(&left);
        return;
    }
    QLineEdit::dropEvent(event);
}

void LineBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* const menu = createStandardContextMenu();
    // The menu's Paste goes through the same measure as Ctrl+V.
    for (QAction* action : menu->actions()) {
        // Qt connects it by name in some versions, by member in others.
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this, [this] { pasteWithin(); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Left for another control, the box shows its start again, so that the window reads as a
    // column of starts. Another window in front or the box's own menu keep the place the user
    // works at, as Qt keeps the selection there.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}
