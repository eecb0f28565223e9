#pragma once

#include <QProxyStyle>

class QStyleOptionButton;

// The platform style with the gap between a page selector's circle and its digit narrowed, so
// that the digit fits whole into the narrow selector the layout gives. Where the style's circle
// is wider still (Breeze's), the digit keeps its room and the circle takes what is left.
class PageOptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    // Whether the style's own label would leave the caption too little room.
    bool squeezed(const QStyleOptionButton& button, const QWidget* widget) const;
};
