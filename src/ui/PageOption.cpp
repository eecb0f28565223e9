#include "PageOption.h"

#include <QButtonGroup>

void PageOption::focusInEvent(QFocusEvent* event) {
    QRadioButton::focusInEvent(event);
    if (QButtonGroup* options = group())
        for (QAbstractButton* option : options->buttons())
            option->setFocusPolicy(Qt::FocusPolicy(option->focusPolicy() | Qt::TabFocus));
}
