#include "PageOptionStyle.h"

int PageOptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_RadioButtonLabelSpacing) return std::min(value, 2);
    return value;
}
