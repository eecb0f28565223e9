#include "ActionNote.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <optional>

namespace {
// Between the note and the text before it, and the least between the note and the window's
// edges.
constexpr int kGap = 3;
// How far the note may reach above and below an area: half the gap between two rows.
constexpr int kSlack = 3;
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

void ActionNote::showIn(const QList<QRect>& room, const QString& text) {
    // Hidden first, so that a screen reader hears a second note of the same words too.
    hide();
    setText(text);
    setAccessibleName(text);
    const QWidget* window = parentWidget();
    // A little taller than an area is still clear of the rows above and below.
    const auto holds = [](const QRect& area, QSize size) {
        return area.width() >= size.width() + kGap && area.height() + 2 * kSlack >= size.height();
    };
    std::optional<QPoint> at;
    // On one line where there is room for it, else broken into lines as wide as the room.
    setWordWrap(false);
    adjustSize();
    for (const QRect& area : room) {
        if (holds(area, size())) {
            at = QPoint(area.left() + kGap, area.center().y() - height() / 2);
            break;
        }
    }
    if (!at) {
        setWordWrap(true);
        for (const QRect& area : room) {
            const QSize wrapped(area.width() - kGap, heightForWidth(area.width() - kGap));
            if (wrapped.width() > 0 && holds(area, wrapped)) {
                resize(wrapped);
                at = QPoint(area.left() + kGap, area.center().y() - height() / 2);
                break;
            }
        }
    }
    if (!at && !room.isEmpty()) {
        // Over the texts' ends, as wide as the widest area, so that it hides no button.
        const QRect widest =
            *std::max_element(room.begin(), room.end(),
                              [](const QRect& a, const QRect& b) { return a.width() < b.width(); });
        const int fitted = std::max(widest.width() - kGap, 1);
        resize(std::min(width(), fitted), heightForWidth(std::min(width(), fitted)));
        at = QPoint(widest.right() + 1 - width(), widest.center().y() - height() / 2);
    }
    if (!at) {
        resize(std::min(width(), window->width() - 2 * kGap), heightForWidth(width()));
        at = window->rect().center() - rect().center();
    }
    move(qBound(kGap, at->x(), window->width() - width() - kGap),
         qBound(0, at->y(), window->height() - height()));
    raise();
    show();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // A notification's appearance is what AT-SPI reports; Windows' UI Automation speaks only an
    // announcement (UiaRaiseNotificationEvent), which Qt has since 6.8.
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#endif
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
