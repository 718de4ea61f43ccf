#include "ui/pages/plans/shop_pages.h"

#include <QPointer>

#include "common/task.h"
#include "ui/pages/invite/invite_code_page.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/pages/tickets/ticket_pages.h"
#include "ui/pages/tickets/traffic_detail_page.h"
#include "ui/shell/navigation.h"
#include "ui/views/dashboard/user_subscription_card.h"

using namespace Qt::StringLiterals;

namespace karvo {

void registerShopPages()
{
    navigation().setPageBuilder(
        PageLabel::plans, [](QWidget* parent) -> QWidget* { return new PlansFragment(parent); });
    // The account page and the dashboard's account card open a plan the same way.
    setPlanDetailPresenter(
        [](QWidget* context, Plan plan) -> QCoro::Task<> { return pushPlanDetail(context, std::move(plan)); });
    setPlanDetailOpener([](QWidget* context, const Plan& plan, bool reset) {
        runDetached(pushPlanDetail(context, plan, reset), u"planDetail"_s);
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
