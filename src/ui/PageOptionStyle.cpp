#include "PageOptionStyle.h"

#include <QStyleOptionButton>

#include <algorithm>

namespace {
constexpr int kLabelSpacing = 2;
}  // namespace

int PageOptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_RadioButtonLabelSpacing) return std::min(value, kLabelSpacing);
    return value;
}

namespace {
int captionWidth(const QStyleOptionButton& button) {
    QString caption = button.text;
    caption.remove(u'&');
    return button.fontMetrics.horizontalAdvance(caption) + 1;
}
}  // namespace

bool PageOptionStyle::squeezed(const QStyleOptionButton& button, const QWidget* widget) const {
    const QRect contents = QProxyStyle::subElementRect(SE_RadioButtonContents, &button, widget);
    return contents.left() + captionWidth(button) > button.rect.right() + 1;
}

QRect PageOptionStyle::subElementRect(SubElement element, const QStyleOption* option,
                                      const QWidget* widget) const {
    const auto* const button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || (element != SE_RadioButtonContents && element != SE_RadioButtonIndicator) ||
        !squeezed(*button, widget))
        return QProxyStyle::subElementRect(element, option, widget);
    // The caption keeps its width at the right; the circle, smaller, what is left of it.
    const QRect& whole = option->rect;
    const int labelLeft = std::max(whole.left(), whole.right() + 1 - captionWidth(*button));
    const QRect contents = QProxyStyle::subElementRect(SE_RadioButtonContents, option, widget);
    if (element == SE_RadioButtonContents)
        return QRect(labelLeft, contents.top(), whole.right() + 1 - labelLeft, contents.height());
    const QRect indicator = QProxyStyle::subElementRect(SE_RadioButtonIndicator, option, widget);
    const int side = std::clamp(labelLeft - kLabelSpacing - whole.left(), 0, indicator.width());
    return QRect(whole.left(), whole.top() + (whole.height() - side) / 2, side, side);
}

void PageOptionStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* const button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_RadioButton || !button || !squeezed(*button, widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Styles draw the selector by rectangles of their own, not by a proxy's: its parts are drawn
    // here one by one, as Qt's common style does.
    QStyleOptionButton part = *button;
    part.rect = subElementRect(SE_RadioButtonIndicator, button, widget);
    drawPrimitive(PE_IndicatorRadioButton, &part, painter, widget);
    part.rect = subElementRect(SE_RadioButtonContents, button, widget);
    drawControl(CE_RadioButtonLabel, &part, painter, widget);
    if (button->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*button);
        focus.rect = part.rect;
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}
