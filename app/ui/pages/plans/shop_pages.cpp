#include "ui/pages/plans/shop_pages.h"

#include <QPointer>

#include "ui/navigation/navigator.h"
#include "ui/pages/invite/invite_code_page.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/pages/tickets/ticket_pages.h"
#include "ui/pages/tickets/traffic_detail_page.h"
#include "ui/shell/navigation.h"

namespace karvo {

void registerShopPages()
{
    navigation().setPageBuilder(
        PageLabel::plans, [](QWidget* parent) -> QWidget* { return new PlansFragment(parent); });
    setPlanDetailPresenter([](QWidget* context, Plan plan) -> QCoro::Task<> {
        Navigator* navigator = Navigator::of(context);
        if (!navigator)
            co_return;
        auto push = navigator->push(makePlanDetailScaffold(plan));
        co_await std::move(push);
    });
    setSupportPage(SupportEntry::orders, [] {
        auto* orders = new OrdersFragment;
        QPointer<OrdersFragment> list(orders);
        return SupportPage { orders, [list]() -> QCoro::Task<> {
                                if (list)
                                    co_await list->handleRefresh();
                            } };
    });
    setSupportPage(SupportEntry::invite, [] { return SupportPage { new InviteCodePage, {} }; });
    setSupportPage(SupportEntry::tickets, [] { return SupportPage { new TicketListPage, {} }; });
    setSupportPage(SupportEntry::trafficDetail, [] { return SupportPage { new TrafficDetailPage, {} }; });
}

} // namespace karvo
