#pragma once

#include <QLabel>
#include <QTimer>

// A brief word beside a button on what it did, such as "Copied row 3": over the window for a
// moment, gone on the next key or click. It takes neither focus nor clicks, so it never stands
// in the user's way; screen readers hear it as a notification.
class ActionNote : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 1500;

    explicit ActionNote(QWidget* window);

    // Shows text to the right of button, within the window, in place of any note shown.
    void showBeside(const QWidget* button, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
};
