#include "PushButtonStyle.h"

#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

QRect PushButtonStyle::fitted(const QRect& contents, const QStyleOptionButton& option,
                              const QRect& button, const QWidget* widget) const {
    // A caption with an icon is laid out by the base style around the icon; ours have none.
    if (!option.icon.isNull()) return contents;
    const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, &option, widget);
    QRect fitted = contents;
    const int missing = option.fontMetrics.horizontalAdvance(option.text) - contents.width();
    if (missing > 0) {
        fitted.adjust(-(missing - missing / 2), 0, missing / 2, 0);
        fitted.setLeft(std::max(fitted.left(), button.left() + frame));
        fitted.setRight(std::min(fitted.right(), button.right() - frame));
    }
    // The label is clipped to this rect: a line taller than it loses its descenders.
    if (option.fontMetrics.height() > contents.height()) {
        fitted.setTop(button.top() + frame);
        fitted.setBottom(button.bottom() - frame);
    }
    // Qt centres the line, then puts its baseline on a whole pixel, the lower one when half-way:
    // with odd rows to spare the glyphs would sit half a pixel below the centre that the font fit
    // allows for. Qt 6.8 gives a fully hinted face whole-pixel ascent and descent (6.4 kept them
    // fractional), so there a line of 12 in 15 rows put the descenders of Copy on the clear row
    // above the frame. A row fewer below leaves an even spare.
    if ((fitted.height() - option.fontMetrics.height()) % 2 != 0)
        fitted.setBottom(fitted.bottom() - 1);
    return fitted;
}

QRect PushButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                      const QWidget* widget) const {
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != SE_PushButtonContents || !button) return rect;
    return fitted(rect, *button, option->rect, widget);
}

void PushButtonStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    // The base style's own push button drawing asks itself, not this proxy, for the contents
    // rect, so the label is widened where it arrives.
    const auto* label = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButtonLabel && label && widget) {
        QStyleOptionButton wider = *label;
        wider.rect = fitted(label->rect, *label, widget->rect(), widget);
        QProxyStyle::drawControl(element, &wider, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
