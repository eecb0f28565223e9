/*
 * Answers the copy key with the stored plain text, leaving other keys to QMessageBox.
 */
#include "AnswerBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

AnswerBox::AnswerBox(Icon icon, const QString& richText, const QString& plainText)
    : QMessageBox(icon, QStringLiteral("Vantrelix"), richText), plain_(plainText) {}

void AnswerBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(plain_);
        event->accept();
        // Falling through would let the base class overwrite the clipboard.
        return;
    }
    QMessageBox::keyPressEvent(event);
}
