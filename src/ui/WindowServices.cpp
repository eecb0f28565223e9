#include "WindowServices.h"

#include "ActionNote.h"
#include "BoxText.h"
#include "Clipboard.h"
#include "LineBox.h"
#include "LogoutInhibitor.h"
#include "MemoBox.h"
#include "PageWindow.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

WindowServices::WindowServices(PageWindow& window)
    : window_(window), logoutInhibitor_(std::make_unique<Platform::LogoutInhibitor>()) {}

WindowServices::~WindowServices() = default;

QString WindowServices::rowText(int row) const {
    if (row == PageWindow::kMemoRow) {
        // Raw text keeps no-break spaces, which toPlainText() would turn into plain ones. Its
        // line breaks are paragraph separators (Enter) and line separators (Shift+Enter), which
        // look the same in the memo and are stored alike, in one widening pass (a second
        // doubled the time for a 1 MiB memo).
        QString text = window_.memo()->document()->toRawText();
        text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
        return text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    }
    return window_.lineBox(row)->text();
}

qsizetype WindowServices::rowLength(int row) const {
    if (row != PageWindow::kMemoRow) return window_.lineBox(row)->text().size();
    // One paragraph separator after the last block too, and CR LF for each between blocks.
    const QTextDocument* document = window_.memo()->document();
    return document->characterCount() - 1 + document->blockCount() - 1;
}

void WindowServices::setRowText(int row, const QString& text) {
    // The memo takes CR LF, LF and CR alike as a line break, and shows the new text from its
    // top-left corner.
    if (row == PageWindow::kMemoRow) {
        window_.memo()->setPlainText(text);
    } else {
        // setText leaves the cursor after the last character, which scrolls a long text to its
        // end.
        LineBox* line = window_.lineBox(row);
        line->setText(text);
        line->setCursorPosition(0);
    }
}

void WindowServices::clearRow(int row) {
    if (row == PageWindow::kMemoRow) {
        QTextCursor cursor(window_.memo()->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    } else {
        LineBox* line = window_.lineBox(row);
        line->selectAll();
        line->del();
    }
}

bool WindowServices::isPageOn(int page) const {
    return window_.pageButton(page)->isChecked();
}

void WindowServices::turnPageOn(int page) {
    window_.pageButton(page)->click();
}

void WindowServices::turnPageOnQuietly(int page) {
    window_.pageButton(page)->setChecked(true);
}

void WindowServices::turnAllPagesOff() {
    QButtonGroup* group = window_.pageGroup();
    QAbstractButton* on = group->checkedButton();
    if (!on) return;
    // An exclusive group keeps one button on; lift that for the moment.
    group->setExclusive(false);
    on->setChecked(false);
    group->setExclusive(true);
}

void WindowServices::clearClipboard() {
    QGuiApplication::clipboard()->clear();
}

bool WindowServices::putClipboardText(const QString& text) {
    // Qt would wait for a held clipboard inside clear and setText, with the window frozen
    // meanwhile.
    if (Platform::clipboardHeldElsewhere()) return false;
    // Emptied first: a text that does not arrive leaves nothing older to be pasted as if it had.
    clearClipboard();
    // Qt writes LF as the platform's own line break (CR LF on Windows), and reads it back as LF.
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QClipboard* const clipboard = QGuiApplication::clipboard();
    clipboard->setText(plain);
    return clipboard->text() == plain;
}

void WindowServices::showCopyNote(int row, const QString& text) {
    window_.showNote(row, text);
}

void WindowServices::showStoreNote(const QString& text) {
    // Near where the user works: Ctrl+S comes from any control.
    const int row = window_.rowOf(QApplication::focusWidget());
    window_.showNote(row >= 0 ? row : PageWindow::kMemoRow, text);
}

void WindowServices::hideNote() {
    window_.note()->hide();
}

void WindowServices::whileBusy(const std::function<void()>& work) {
    const WaitCursor wait;
    work();
}

void WindowServices::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::Warning, window_.windowTitle(), QString(), QMessageBox::Ok,
                    &window_);
    BoxText::setFitted(box, text);
    box.exec();
}

WindowServices::CloseChoice WindowServices::askStoreBeforeClose(const QString& question) {
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), QString(),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    BoxText::setFitted(box, question);
    // The answers are named like the window's button; Cancel keeps Qt's own word, Escape being
    // its key.
    box.button(QMessageBox::Save)->setText(tr("&Store"));
    box.button(QMessageBox::Discard)->setText(tr("Do&n't Store"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return CloseChoice::Store;
        case QMessageBox::Discard:
            return CloseChoice::Discard;
        default:
            return CloseChoice::Cancel;
    }
}

bool WindowServices::askDiscard(const QString& question) {
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), QString(),
                    QMessageBox::Discard | QMessageBox::Cancel, &window_);
    BoxText::setFitted(box, question);
    // Qt's own Discard has no access key in Japanese.
    box.button(QMessageBox::Discard)->setText(tr("&Discard"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard;
}

bool WindowServices::askOverwrite(const QString& question) {
    QMessageBox box(QMessageBox::Warning, window_.windowTitle(), QString(), QMessageBox::Cancel,
                    &window_);
    BoxText::setFitted(box, question);
    QPushButton* overwrite = box.addButton(tr("&Overwrite"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == overwrite;
}

bool WindowServices::askStoreAsCp932(const QString& question) {
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), question, QMessageBox::Cancel,
                    &window_);
    QPushButton* store = box.addButton(tr("&Store"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == store;
}

bool WindowServices::askShowDraft(const QString& question) {
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), QString(), QMessageBox::NoButton,
                    &window_);
    BoxText::setFitted(box, question);
    QPushButton* show = box.addButton(tr("&Show"), QMessageBox::AcceptRole);
    box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    // Closing the box throws nothing away.
    box.setDefaultButton(show);
    box.setEscapeButton(show);
    box.exec();
    return box.clickedButton() == show;
}

void WindowServices::setEndBlockReason(const QString& reason) {
    logoutInhibitor_->setReason(window_.winId(), reason);
}
