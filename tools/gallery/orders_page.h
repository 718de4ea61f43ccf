#pragma once

// The order list as the account page shows it: in a page titled "Orders" with a refresh action.

#include <QPointer>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"

namespace karvo::gallery {

inline QWidget* ordersPage()
{
    using namespace Qt::StringLiterals;
    auto* fragment = new OrdersFragment;
    QPointer<OrdersFragment> list(fragment);
    auto* refresh = new RefreshAction(fragment->loader(), [list] {
        if (list)
            runDetached(list->handleRefresh(), u"orders refresh"_s);
    });
    refresh->setSpinnerRole(&ColorScheme::primary);
    refresh->button()->setObjectName(u"ordersRefresh"_s);
    auto* scaffold = new CommonScaffold(QString(), fragment, { refresh });
    onLocaleChanged(scaffold, [scaffold] { scaffold->setTitle(l10n().orders()); });
    return scaffold;
}

} // namespace karvo::gallery
