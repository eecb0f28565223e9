#pragma once

#include <QMessageBox>

// The message box for help, the version or a wrong command line, where no console shows them.
// Ctrl+C copies the answer as plain text, as a terminal would have shown it, where Qt's box
// copies its rich text's markup.
class AnswerBox : public QMessageBox {
    Q_OBJECT
public:
    AnswerBox(Icon icon, const QString& richText, const QString& plainText);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString plain_;
};
