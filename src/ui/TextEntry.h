#pragma once

#include <QKeyEvent>
#include <QString>

// How text the user brought was to enter a box.
enum class TextEntry { Typed, Pasted, Dropped };

// The text a key press puts into a text box, or none: what Qt's own boxes insert, so that a box
// can refuse it before they do.
inline QString typedText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return {};
    const QChar first = text.front();
    // Zero-width joiners and the like, typed with Ctrl+Shift on some keyboards.
    if (first.category() == QChar::Other_Format) return text;
    const Qt::KeyboardModifiers held = event->modifiers();
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier)) return {};
    if (first.isPrint() || first.category() == QChar::Other_PrivateUse || first.isHighSurrogate())
        return text;
    return {};
}
