#include "MemoBox.h"

#include <QDragLeaveEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {

bool isBreak(QChar c) {
    // What the memo makes a new line of when text comes in.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

}  // namespace

bool MemoBox::fits(int from, int to, QStringView text, TextEntry entry) {
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    // The line the text starts in keeps what stands before from; the line it ends in, what
    // stands after to. Lines between are the text's own.
    qsizetype line = from - first.position();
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
    line += last.position() + last.length() - 1 - to;
    longest = std::max(longest, line);
    if (longest <= lineLimit_) return true;
    emit refused(entry, longest);
    return false;
}

std::optional<std::pair<int, int>> MemoBox::joinedBy(const QKeyEvent* event) const {
    const QTextCursor cursor = textCursor();
    const bool back = event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier;
    const bool forward = event->matches(QKeySequence::Delete);
    const bool cut = event->matches(QKeySequence::Cut);
    if (!back && !forward && !cut) return std::nullopt;
    if (cursor.hasSelection()) return std::pair(cursor.selectionStart(), cursor.selectionEnd());
    if (cut) return std::nullopt;
    if (back && cursor.atBlockStart() && !cursor.atStart())
        return std::pair(cursor.position() - 1, cursor.position());
    if (forward && cursor.atBlockEnd() && !cursor.atEnd())
        return std::pair(cursor.position(), cursor.position() + 1);
    return std::nullopt;
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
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
    const auto joined = joinedBy(event);
    return !joined || fits(joined->first, joined->second, {}, TextEntry::Typed);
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
