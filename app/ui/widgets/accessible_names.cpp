#include "ui/widgets/accessible_names.h"

#include <QAbstractScrollArea>
#include <QVariant>

namespace karvo {

namespace {

// The name this helper gave, kept on the widget so a later call knows it may replace it.
constexpr const char* givenProperty = "karvoGivenAccessibleName";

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

} // namespace karvo
