#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QTimer>

// A brief word on what a button did, such as "Copied row 3": over the window for a moment, where
// it hides no text and no button, gone on the next key or click. It takes neither focus nor
// clicks, so it never stands in the user's way; screen readers hear it as a notification.
class ActionNote : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 1500;

    explicit ActionNote(QWidget* window);

    // Shows text in the first of the empty areas (window coordinates, the best first) that holds
    // it, in place of any note shown. Where none does, over the end of the widest, so that the
    // starts of the texts stay in view.
    void showIn(const QList<QRect>& room, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
};
