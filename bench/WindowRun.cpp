#include "WindowRun.h"

#include "LineBox.h"
#include "MemoBox.h"
#include "PageWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr int kIdleMilliseconds = 2000;

// Watches the paint events of some widgets: whether each has painted since the last mark.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::vector<QWidget*> widgets) : widgets_(std::move(widgets)) {
        for (QWidget* widget : widgets_) widget->installEventFilter(this);
    }
    void mark() { painted_.clear(); }
    bool allPainted() const { return painted_.size() == widgets_.size(); }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted_.insert(watched);
            ++paints_;
        }
        return false;
    }

private:
    std::vector<QWidget*> widgets_;
    std::set<QObject*> painted_;
    int paints_ = 0;
};

void report(const char* step, double value) {
    std::printf("%s %.6g\n", step, value);
    std::fflush(stdout);
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Seconds from the action until the event loop has delivered the box's next paint. The
// watchdog of the parent process bounds the wait.
double timeToPaint(PaintWatch& watch, const std::function<void()>& action) {
    watch.mark();
    QElapsedTimer timer;
    timer.start();
    action();
    while (!watch.allPainted()) QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

void sendKey(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(box, &release);
}

void idle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The boxes a case gives its text to; the first is the one focused and typed into.
std::vector<QWidget*> boxesOf(const PageWindow& window, LineCase::Target target) {
    switch (target) {
        case LineCase::Target::LineBox:
            return {window.lineBox(1)};
        case LineCase::Target::MemoLine:
        case LineCase::Target::MemoLines:
            return {window.memo()};
        case LineCase::Target::Page:
            break;
    }
    std::vector<QWidget*> boxes;
    for (int row = 1; row < PageWindow::kMemoRow; ++row) boxes.push_back(window.lineBox(row));
    return boxes;
}

// The widget that paints a box's text: the memo paints in its viewport.
QWidget* paintedPartOf(QWidget* box) {
    auto* const memo = qobject_cast<MemoBox*>(box);
    return memo ? memo->viewport() : box;
}

void setBoxText(QWidget* box, const QString& text) {
    if (auto* const memo = qobject_cast<MemoBox*>(box))
        memo->setPlainText(text);
    else
        static_cast<LineBox*>(box)->setText(text);
}

qsizetype lengthOf(QWidget* box) {
    if (auto* const memo = qobject_cast<MemoBox*>(box))
        return memo->document()->characterCount() - 1;
    return static_cast<LineBox*>(box)->text().size();
}

}  // namespace

int runInWindow(const LineCase& lineCase) {
    const QString text = lineCase.text();
    PageWindow window;
    const std::vector<QWidget*> boxes = boxesOf(window, lineCase.target);
    QWidget* const box = boxes.front();
    std::vector<QWidget*> painted;
    for (QWidget* each : boxes) painted.push_back(paintedPartOf(each));
    PaintWatch all(painted);
    PaintWatch first({painted.front()});

    window.show();
    window.activateWindow();
    if (!waitFor([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); },
                 10000)) {
        std::fprintf(stderr, "line_limits: the window was not shown and activated\n");
        return 1;
    }
    report("ready", 0);

    if (lineCase.job == LineCase::Job::Paste) {
        setBoxText(box, {});
        report("focus", timeToPaint(first, [&] { box->setFocus(Qt::OtherFocusReason); }));
        QGuiApplication::clipboard()->setText(text);
        QCoreApplication::processEvents();
        report("paste",
               timeToPaint(first, [&] { sendKey(box, Qt::Key_V, Qt::ControlModifier, {}); }));
        if (lengthOf(box) != text.size()) {
            std::fprintf(stderr, "line_limits: pasted %lld of %lld characters\n",
                         static_cast<long long>(lengthOf(box)),
                         static_cast<long long>(text.size()));
            return 1;
        }
        return 0;
    }

    report("show", timeToPaint(all, [&] {
               for (QWidget* each : boxes) setBoxText(each, text);
           }));
    report("focus", timeToPaint(first, [&] { box->setFocus(Qt::OtherFocusReason); }));
    const int paintsBefore = first.paints();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idle(kIdleMilliseconds);
    report("idle", 100 * (threadCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9));
    report("blinks", first.paints() - paintsBefore);
    report("key", timeToPaint(first, [&] { sendKey(box, Qt::Key_X, Qt::NoModifier, "x"); }));
    return 0;
}
