#pragma once

#include <QProxyStyle>

// The platform style with the gap between a page selector's circle and its digit narrowed, so
// that the digit fits whole into the narrow selector the layout gives.
class PageOptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};
