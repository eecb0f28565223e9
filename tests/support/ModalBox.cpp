/*
 * Polls for the active modal message box, records what it shows, then answers it by key, shortcut,
 * standard button or button text. A test arms this before opening the box, because the timer has
 * to fire inside the event loop that the box runs. The record handed back starts empty and is
 * filled in only when a box is found.
 */
#include "ModalBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Relies on both lists having been filled in the same order, one entry per button.
QString SeenBox::textOf(QMessageBox::StandardButton button) const {
    const qsizetype i = standardButtons.indexOf(button);
    return i < 0 ? QString() : buttons[i];
}

namespace {

// Mnemonic marks are dropped from the button's text, so "Save" finds "&Save".
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(u'&') == text) return button;
    return nullptr;
}

void answer(QMessageBox* box, const BoxAnswer& answer) {
    QAbstractButton* button = nullptr;
    // A key that answers nothing leaves the box up: reject it then, so the test fails instead
    // of hanging. A shortcut clicks in its own time (animateClick).
    if (const auto* key = std::get_if<Qt::Key>(&answer)) {
        QTest::keyClick(box, *key);
        // With the box as context, the pending reject is dropped if the box is destroyed first.
        QTimer::singleShot(2000, box, &QMessageBox::reject);
        return;
    }
    if (const auto* keys = std::get_if<QKeyCombination>(&answer)) {
        QTest::keyClick(box, keys->key(), keys->keyboardModifiers());
        QTimer::singleShot(2000, box, &QMessageBox::reject);
        return;
    }
    if (const auto* standard = std::get_if<QMessageBox::StandardButton>(&answer))
        button = box->button(*standard);
    else
        button = buttonNamed(box, std::get<QString>(answer));
    if (button)
        button->click();
    else
        box->reject();
}

}  // namespace

std::shared_ptr<const SeenBox> answerNextBox(const BoxAnswer& reply) {
    auto seen = std::make_shared<SeenBox>();
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(5000);
    // Copies are captured, so the record outlives a caller that drops its pointer. With no box
    // within 5 seconds, polling ends and the record stays empty.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Shortcuts reach only the active window: Alt+S waits until the box is.
        if (box && std::holds_alternative<QKeyCombination>(reply) && !box->isActiveWindow() &&
            !deadline.hasExpired()) {
            box->activateWindow();
            return;
        }
        if (box) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->informativeText = box->informativeText();
            seen->detailedText = box->detailedText();
            seen->size = box->frameGeometry().size();
            // Union of the button rectangles, in the box's own coordinates.
            for (QAbstractButton* button : box->buttons())
                seen->buttonsArea |= QRect(button->mapTo(box, QPoint()), button->size());
            seen->picture = box->grab().toImage();
            if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
            for (QAbstractButton* button : box->buttons()) {
                seen->buttons << button->text();
                // A custom button gives NoButton here, which keeps the indexes of both lists
                // aligned.
                seen->standardButtons << box->standardButton(button);
            }
            // Comes after the recording, since a click may close the box.
            answer(box, reply);
        }
        // Stopped at once: a shortcut's click comes later, and the box is up till then.
        if (box || deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return seen;
}
