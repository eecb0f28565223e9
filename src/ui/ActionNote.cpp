#include "ActionNote.h"

#include <QApplication>
#include <QEvent>

namespace {
// Between the note and the button, and the least between the note and the window's edges.
constexpr int kGap = 3;
}  // namespace

ActionNote::ActionNote(QWidget* window) : QLabel(window) {
    setObjectName(QStringLiteral("ActionNote"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The look of a tool tip, which users know as a word that comes and goes.
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(kShownMs);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

void ActionNote::showBeside(const QWidget* button, const QString& text) {
    // Hidden first, so that a screen reader hears a second note of the same words too.
    hide();
    setText(text);
    setAccessibleName(text);
    setWordWrap(false);
    adjustSize();
    const QWidget* window = parentWidget();
    // Wider than the window: in as many lines as it takes, as wide as the window allows.
    const int widest = window->width() - 2 * kGap;
    if (width() > widest) {
        setWordWrap(true);
        resize(widest, heightForWidth(widest));
    }
    const QRect at = button->geometry();
    move(qMax(kGap, qMin(at.right() + 1 + kGap, window->width() - width() - kGap)),
         qBound(0, at.center().y() - height() / 2, window->height() - height()));
    raise();
    show();
    // Any key or click anywhere in the program is the next action.
    qApp->installEventFilter(this);
    timer_.start();
}

bool ActionNote::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            hide();
            break;
        default:
            break;
    }
    return QLabel::eventFilter(watched, event);
}

void ActionNote::hideEvent(QHideEvent* event) {
    timer_.stop();
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}
