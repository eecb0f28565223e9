#include "WindowServices.h"

#include "LayoutTable.h"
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
#include <QSessionManager>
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

WindowServices::WindowServices(PageWindow& form) : form_(form) {}

WindowServices::~WindowServices() {
    form_.setLoadHandler({});
    form_.setCloseGuard({});
}

int WindowServices::boxInRow(int row) {
    for (const ControlLayout& control : kLayoutTable)
        if (control.isBox() && control.row == row) return control.number();
    qFatal("WindowServices: no box in row %d", row);
}

QString WindowServices::boxText(int box) const {
    if (box == PageWindow::kMemoBox) {
        // Raw text keeps no-break spaces, which toPlainText() would turn into plain ones.
        return withCrLf(form_.memo()->document()->toRawText());
    }
    return form_.lineBox(box)->text();
}

void WindowServices::setBoxText(int box, const QString& text) {
    // The memo takes CR LF, LF and CR alike as a line break.
    if (box == PageWindow::kMemoBox)
        form_.memo()->setPlainText(text);
    else
        form_.lineBox(box)->setText(text);
}

void WindowServices::clearBox(int box) {
    if (box == PageWindow::kMemoBox) {
        QTextCursor cursor(form_.memo()->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    } else {
        LineBox* line = form_.lineBox(box);
        line->selectAll();
        line->del();
    }
}

bool WindowServices::isOptionOn(int page) const {
    return form_.option(page)->isChecked();
}

void WindowServices::turnOptionOn(int page) {
    turnOptionOnQuietly(page);
    raise(clickHandlers_, PageWindow::indexOf(form_.option(page)->objectName()));
}

void WindowServices::turnOptionOnQuietly(int page) {
    form_.option(page)->setChecked(true);
}

void WindowServices::turnAllOptionsOff() {
    QButtonGroup* group = form_.optionGroup();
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
    QMessageBox box(QMessageBox::Warning, form_.windowTitle(), text, QMessageBox::Ok, &form_);
    box.exec();
}

WindowServices::CloseChoice WindowServices::askStoreBeforeClose(const QString& question) {
    QMessageBox box(QMessageBox::Question, form_.windowTitle(), question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &form_);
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
    QMessageBox box(QMessageBox::Question, form_.windowTitle(), question,
                    QMessageBox::Discard | QMessageBox::Cancel, &form_);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard;
}

bool WindowServices::askOverwrite(const QString& question) {
    QMessageBox box(QMessageBox::Warning, form_.windowTitle(), question, QMessageBox::Cancel,
                    &form_);
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == overwrite;
}

void WindowServices::onLoad(std::function<void()> handler) {
    form_.setLoadHandler(std::move(handler));
}

void WindowServices::onClick(const QString& controlName, std::function<void()> handler) {
    const int index = controlIndex(controlName);
    const ControlKind kind = kLayoutTable[index].kind;
    if (kind != ControlKind::PushButton && kind != ControlKind::OptionButton)
        qFatal("WindowServices: %s has no click", qPrintable(controlName));
    if (!clickHandlers_[index]) {
        auto* button = static_cast<QAbstractButton*>(form_.control(index));
        QObject::connect(button, &QAbstractButton::clicked, &receiver_,
                         [this, index] { raise(clickHandlers_, index); });
    }
    clickHandlers_[index] = std::move(handler);
}

void WindowServices::onDoubleClick(const QString& controlName, std::function<void()> handler) {
    const int index = controlIndex(controlName);
    const ControlLayout& control = kLayoutTable[index];
    if (!control.isBox()) qFatal("WindowServices: %s has no double-click", qPrintable(controlName));
    if (!doubleClickHandlers_[index]) {
        const auto run = [this, index] { raise(doubleClickHandlers_, index); };
        if (control.kind == ControlKind::MemoBox)
            QObject::connect(form_.memo(), &MemoBox::doubleClicked, &receiver_, run);
        else
            QObject::connect(form_.lineBox(control.number()), &LineBox::doubleClicked, &receiver_,
                             run);
    }
    doubleClickHandlers_[index] = std::move(handler);
}

void WindowServices::onCloseRequest(std::function<bool()> handler) {
    form_.setCloseGuard(std::move(handler));
}

void WindowServices::onSessionEnd(std::function<bool()> handler) {
#if QT_CONFIG(sessionmanager)
    if (!sessionEndHandler_)
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, &receiver_,
                         [this](QSessionManager& manager) { answerSessionEnd(manager); });
#endif
    sessionEndHandler_ = std::move(handler);
}

void WindowServices::answerSessionEnd(QSessionManager& manager) {
#if QT_CONFIG(sessionmanager)
    // Without leave to ask, nothing is asked here, as before.
    if (!sessionEndHandler_ || !manager.allowsInteraction()) return;
    // Cancelling while still interacting tells the session manager in the same message that
    // ends the interaction.
    if (sessionEndHandler_())
        manager.release();
    else
        manager.cancel();
#else
    Q_UNUSED(manager);
#endif
}

int WindowServices::controlIndex(const QString& controlName) const {
    const int index = PageWindow::indexOf(controlName);
    if (index < 0) qFatal("WindowServices: no control named %s", qPrintable(controlName));
    return index;
}

void WindowServices::raise(const Handlers& handlers, int index) const {
    // A copy, so a handler may register another in its place while it runs.
    if (const auto handler = handlers[index]) handler();
}
