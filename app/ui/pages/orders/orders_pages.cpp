#include "ui/pages/orders/orders_pages.h"

#include <QPointer>

#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/orders/orders_fragment.h"

namespace karvo {

void registerOrdersPages()
{
    destinations().provide<SupportPageDestination>(SupportEntry::orders, [](QWidget*, const SupportPageDestination&) {
        auto* orders = new OrdersFragment;
        QPointer<OrdersFragment> list(orders);
        return SupportPage { orders, [list]() -> QCoro::Task<> {
                                if (list)
                                    co_await list->handleRefresh();
                            } };
    });
}

} // namespace karvo
