#include "FirstPaintExit.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

FirstPaintExit::FirstPaintExit(QWidget* window) {
    if (qEnvironmentVariableIsSet("BENCH_EXIT_AFTER_PAINT")) window->installEventFilter(this);
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The timer runs once the rest of this paint has gone to the display.
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return false;
}
