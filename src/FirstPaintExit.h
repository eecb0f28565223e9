#pragma once

#include <QObject>

class QWidget;

// Lets the start-up benchmark measure the program as shipped. The benchmark counts a program's
// instructions until it ends, and asks with BENCH_EXIT_AFTER_PAINT=1 that it end right after its
// window's first paint, as the benchmark's reference window does, so that both counts stop at
// the same point rather than running on through the idle window and the shutdown. With the
// variable set the process ends so, without any shutdown; without it, nothing happens.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
