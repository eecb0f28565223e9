#pragma once

#include <QImage>
#include <QKeyCombination>
#include <QList>
#include <QMessageBox>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

// What a modal message box showed when it was answered; empty until then.
struct SeenBox {
    QString title;
    QString text;
    QString informativeText;
    QString detailedText;
    QString defaultButton;
    QStringList buttons;                                 // their texts, in the box's order
    QList<QMessageBox::StandardButton> standardButtons;  // of the same buttons
    QSize size;                                          // of the box with its frame
    QRect buttonsArea;  // where its buttons are, together, in the box
    QImage picture;     // the box as it was drawn

    // The text of one standard button; empty when the box had none.
    QString textOf(QMessageBox::StandardButton button) const;
};

// A click on a standard button, a click on the button with that text ('&' aside), or a key
// pressed on the box, alone or with modifiers (Alt+S).
using BoxAnswer = std::variant<QMessageBox::StandardButton, QString, Qt::Key, QKeyCombination>;
Q_DECLARE_METATYPE(BoxAnswer)

// Answers the next modal message box once it is up, from inside the box's own event loop; gives
// up after five seconds. A box without the button asked for is rejected, so that the test fails
// on the answer rather than hangs.
std::shared_ptr<const SeenBox> answerNextBox(const BoxAnswer& answer);
