#include "AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* interfaceOf(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* const widget = static_cast<QWidget*>(object);
    // Qt gives the same roles to QMainWindow and to the notes of its own dialogs.
    if (className == QLatin1String("PageWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("ActionNote"))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

}  // namespace

void AccessibleRoles::install() {
    // Qt keeps one copy of each factory.
    QAccessible::installFactory(interfaceOf);
}
