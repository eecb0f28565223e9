#include "MemoBox.h"

#include <QApplication>
#include <QDragLeaveEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

namespace {

bool isBreak(QChar c) {
    // What the memo makes a new line of when text comes in.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// The units of the line at the position before it and after it. A block holds more than one
// line where Shift+Enter or a paste put line separators in it.
qsizetype unitsBefore(const QTextBlock& block, int at) {
    const QString text = block.text();
    const qsizetype offset = at - block.position();
    return offset - (text.lastIndexOf(QChar::LineSeparator, offset - 1) + 1);
}

qsizetype unitsAfter(const QTextBlock& block, int at) {
    const QString text = block.text();
    const qsizetype offset = at - block.position();
    const qsizetype end = text.indexOf(QChar::LineSeparator, offset);
    return (end < 0 ? text.size() : end) - offset;
}

}  // namespace

bool MemoBox::fits(int from, int to, QStringView text, TextEntry entry) {
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    // The line the text starts in keeps what stands before from; the line it ends in, what
    // stands after to. Lines between are the text's own.
    qsizetype line = from > first.position() ? unitsBefore(first, from) : 0;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i])) {
            ++line;
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        longest = std::max(longest, line);
        line = 0;
    }
    line += unitsAfter(last, to);
    longest = std::max(longest, line);
    if (longest <= lineLimit_) return true;
    emit refused(entry, longest);
    return false;
}

std::optional<std::pair<int, int>> MemoBox::deletedBy(const QKeyEvent* event) const {
    // As Qt's own memo reads the key, in its order: Backspace with or without Shift first.
    const QTextCursor cursor = textCursor();
    QTextCursor deleted = cursor;
    const auto unlessSelected = [&](QTextCursor::MoveOperation move) {
        if (!cursor.hasSelection()) deleted.movePosition(move, QTextCursor::KeepAnchor);
    };
    if ((event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) ||
        event->matches(QKeySequence::Backspace)) {
        unlessSelected(QTextCursor::PreviousCharacter);
    } else if (event->matches(QKeySequence::Cut)) {
        // The selection, where there is one.
    } else if (event->matches(QKeySequence::Delete)) {
        unlessSelected(QTextCursor::NextCharacter);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        unlessSelected(QTextCursor::NextWord);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        unlessSelected(QTextCursor::PreviousWord);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // Ctrl+K on X11 desktops. With a selection made backwards, Qt deletes from the anchor
        // to the end of the cursor's line, across the line breaks between.
        const QTextBlock block = cursor.block();
        deleted.movePosition(cursor.position() == block.position() + block.length() - 2
                                 ? QTextCursor::Right
                                 : QTextCursor::EndOfBlock,
                             QTextCursor::KeepAnchor);
    } else {
        return std::nullopt;
    }
    if (!deleted.hasSelection()) return std::nullopt;
    return std::pair(deleted.selectionStart(), deleted.selectionEnd());
}

bool MemoBox::selectionFits() {
    const QTextCursor cursor = textCursor();
    return fits(cursor.selectionStart(), cursor.selectionEnd(), {}, TextEntry::Typed);
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void MemoBox::mousePressEvent(QMouseEvent* event) {
    const QTextCursor before = textCursor();
    QPlainTextEdit::mousePressEvent(event);
    const QTextCursor after = textCursor();
    // Qt leaves the selection as it was where the press may start a drag of it.
    pressedOnSelection_ = event->button() == Qt::LeftButton &&
                          event->modifiers() != Qt::ShiftModifier && after.hasSelection() &&
                          after.anchor() == before.anchor() &&
                          after.position() == before.position();
    pressedAt_ = event->position().toPoint();
}

void MemoBox::mouseMoveEvent(QMouseEvent* event) {
    const bool dragStarts = pressedOnSelection_ && (event->buttons() & Qt::LeftButton) &&
                            (event->position().toPoint() - pressedAt_).manhattanLength() >
                                QApplication::startDragDistance();
    if (!dragStarts || isReadOnly() || selectionFits()) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    // Text moved out leaves its place once dropped, joining the lines around it, and Qt offers a
    // move only from an editable memo: where the joined line would be too long, the drag copies.
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    setTextInteractionFlags(flags & ~Qt::TextEditable);
    QPlainTextEdit::mouseMoveEvent(event);
    setTextInteractionFlags(flags);
}

void MemoBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* const menu = createStandardContextMenu();
    // The menu's Cut and Delete go through the same measure as Ctrl+X: each is replaced by one
    // that measures first and then does what Qt's own does.
    for (QAction* action : menu->actions()) {
        if (action->objectName() != u"edit-cut" && action->objectName() != u"edit-delete") continue;
        auto* const measured = new QAction(action->icon(), action->text(), menu);
        measured->setEnabled(action->isEnabled());
        measured->setObjectName(action->objectName());
        connect(measured, &QAction::triggered, action, [this, action] {
            if (selectionFits()) action->trigger();
        });
        menu->insertAction(action, measured);
        menu->removeAction(action);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && !keyFits(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool MemoBox::keyFits(const QKeyEvent* event) {
    const QTextCursor cursor = textCursor();
    const QString typed = typedText(event);
    if (!typed.isEmpty())
        return fits(cursor.selectionStart(), cursor.selectionEnd(), typed, TextEntry::Typed);
    const auto deleted = deletedBy(event);
    return !deleted || fits(deleted->first, deleted->second, {}, TextEntry::Typed);
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const QTextCursor cursor = textCursor();
    const int from = cursor.hasSelection() ? cursor.selectionStart()
                                           : cursor.position() + event->replacementStart();
    const int to =
        cursor.hasSelection() ? cursor.selectionEnd() : from + event->replacementLength();
    if (!commit.isEmpty() && !fits(from, to, commit, TextEntry::Typed)) {
        // The composition ends without its text, and nothing else changes.
        QInputMethodEvent ended;
        QPlainTextEdit::inputMethodEvent(&ended);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoBox::dropEvent(QDropEvent* event) {
    // A drop goes in where it is dropped, beside any selection. Text moved within the memo
    // leaves its place first: measured as if it stayed, which errs towards refusing.
    if (!isReadOnly() && event->mimeData()->hasText()) {
        const int at = cursorForPosition(event->position().toPoint()).position();
        if (!fits(at, at, event->mimeData()->text(), TextEntry::Dropped)) {
            event->ignore();
            // The drop point the drag drew goes, as when a drag leaves.
            QDragLeaveEvent left;
            QPlainTextEdit::dragLeaveEvent(&left);
            return;
        }
    }
    QPlainTextEdit::dropEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
    // Every paste comes here, at the memo's cursor, before the memo takes the text: a long text
    // once taken costs seconds to lay out.
    const QTextCursor cursor = textCursor();
    if (source->hasText() &&
        !fits(cursor.selectionStart(), cursor.selectionEnd(), source->text(), TextEntry::Pasted))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
