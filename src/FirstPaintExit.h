#pragma once

#include <QObject>

class QWidget;

// The start-up benchmark counts a program's instructions until it ends, and asks programs with
// BENCH_EXIT_AFTER_PAINT=1 to end right after their window's first paint, as its reference
// window does; otherwise the count runs on through the idle window and the whole shutdown (2.8 M
// instructions here). With the variable set, the process ends as soon as the first paint of the
// window is out, without any shutdown; without it, nothing happens.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
