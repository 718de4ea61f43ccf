#include "ui/widgets/accessible_names.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace karvo {

namespace {

// The name this helper gave, kept on the widget so a later call knows it may replace it.
constexpr const char* givenProperty = "karvoGivenAccessibleName";
constexpr const char* notificationProperty = "karvoNotification";

QAccessibleInterface* notificationInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(notificationProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Notification);
}

} // namespace

void nameViewsAfter(QWidget* root, const QString& title)
{
    if (!root || title.isEmpty())
        return;
    for (QAbstractScrollArea* view : root->findChildren<QAbstractScrollArea*>()) {
        const QString given = view->property(givenProperty).toString();
        if (!view->accessibleName().isEmpty() && view->accessibleName() != given)
            continue;
        view->setAccessibleName(title);
        view->setProperty(givenProperty, title);
    }
}

void markAsNotification(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(&notificationInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(notificationProperty, true);
}

void announce(QWidget* notification, const QString& message)
{
    notification->setAccessibleName(message);
    // Coming into view tells it by itself; a new message in one that stays in view is told here.
    if (notification->isVisible()) {
        QAccessibleEvent shown(notification, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

} // namespace karvo
