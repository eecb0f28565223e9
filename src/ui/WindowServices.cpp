#include "WindowServices.h"

#include "LineBox.h"
#include "MemoBox.h"
#include "PageWindow.h"
#include "WaitCursor.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t kBreak = QChar::ParagraphSeparator;

// The document's paragraph separators as CR LF. The text is widened in place from its end, a
// block at a time where a block holds none, so a long memo costs little more than a copy.
QString withCrLf(QString text) {
    const auto* begin = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype breaks = std::count(begin, begin + text.size(), kBreak);
    if (breaks == 0) return text;
    qsizetype from = text.size();
    text.resize(from + breaks);
    char16_t* const data = reinterpret_cast<char16_t*>(text.data());
    char16_t* to = data + text.size();
    const auto step = [&] {
        const char16_t c = data[--from];
        if (c == kBreak) {
            *--to = u'\n';
            *--to = u'\r';
        } else {
            *--to = c;
        }
    };
    constexpr qsizetype kBlock = 16;
    // Once every separator is widened, the rest is already in place.
    while (to != data + from) {
        if (from < kBlock) {
            step();
            continue;
        }
        const char16_t* block = data + from - kBlock;
        bool found = false;
        for (qsizetype i = 0; i < kBlock; ++i) found |= block[i] == kBreak;
        if (found) {
            for (qsizetype i = 0; i < kBlock; ++i) step();
        } else {
            to -= kBlock;
            from -= kBlock;
            std::memmove(to, block, kBlock * sizeof(char16_t));
        }
    }
    return text;
}

}  // namespace

QString WindowServices::rowText(int row) const {
    if (row == PageWindow::kMemoRow) {
        // Raw text keeps no-break spaces, which toPlainText() would turn into plain ones.
        return withCrLf(window_.memo()->document()->toRawText());
    }
    return window_.lineBox(row)->text();
}

void WindowServices::setRowText(int row, const QString& text) {
    // The memo takes CR LF, LF and CR alike as a line break.
    if (row == PageWindow::kMemoRow)
        window_.memo()->setPlainText(text);
    else
        window_.lineBox(row)->setText(text);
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

void WindowServices::putClipboardText(const QString& text) {
    // Qt writes LF as the platform's own line break (CR LF on Windows).
    QString plain = text;
    QGuiApplication::clipboard()->setText(
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void WindowServices::whileBusy(const std::function<void()>& work) {
    const WaitCursor wait;
    work();
}

void WindowServices::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::Warning, window_.windowTitle(), text, QMessageBox::Ok, &window_);
    box.exec();
}

WindowServices::CloseChoice WindowServices::askStoreBeforeClose(const QString& question) {
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    // The answers are named like the window's button; Cancel keeps Qt's own word.
    box.button(QMessageBox::Save)->setText(tr("Store"));
    box.button(QMessageBox::Discard)->setText(tr("Don't Store"));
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
    QMessageBox box(QMessageBox::Question, window_.windowTitle(), question,
                    QMessageBox::Discard | QMessageBox::Cancel, &window_);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard;
}

bool WindowServices::askOverwrite(const QString& question) {
    QMessageBox box(QMessageBox::Warning, window_.windowTitle(), question, QMessageBox::Cancel,
                    &window_);
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == overwrite;
}
