#pragma once

#include <QRadioButton>

// A page selector. Every page selector is a tab stop of its own: Qt would leave only the focused
// button of an exclusive group in the tab chain.
class PageOption : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
