#pragma once

#include <QProxyStyle>

class QStyleOptionButton;

// The platform style with a push button's caption given room up to the button's frame where the
// style's content margins would cut it: the native Windows theme keeps its margins clear (3 pixels
// a side under Wine) inside the frame, more than the narrow buttons of the layout can spare
// across, and more than a 12-pixel line can spare in their height.
class PushButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    // contents widened evenly by what the caption lacks, and to the frame's height when the line is
    // taller, but not over the frame of button; a row shorter where the line would have odd rows
    // to spare.
    QRect fitted(const QRect& contents, const QStyleOptionButton& option, const QRect& button,
                 const QWidget* widget) const;
};
