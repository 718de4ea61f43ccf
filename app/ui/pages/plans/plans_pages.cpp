#include "ui/pages/plans/plans_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/navigation.h"
#include "ui/navigation/navigator.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"

namespace karvo {

namespace {

QCoro::Task<> pushPaymentPage(QWidget* context, PaymentDestination destination)
{
    if (!context)
        co_return;
    // From the orders' side sheet the page shows above the sheet, as from any page.
    auto push = pushPage(context,
        new PaymentPage(std::move(destination.tradeNo), std::move(destination.couponCode), destination.originalPrice,
            destination.discountedPrice));
    co_await std::move(push);
}

} // namespace

void registerPlansPages()
{
    navigation().setPageBuilder(
        PageLabel::plans, [](QWidget* parent) -> QWidget* { return new PlansFragment(parent); });
    destinations().provide<PlanDetailDestination>([](QWidget* context, const PlanDetailDestination& destination) {
        return pushPlanDetail(context, destination.plan, destination.selectResetOption);
    });
    destinations().provide<PaymentDestination>(
        [](QWidget* context, const PaymentDestination& destination) { return pushPaymentPage(context, destination); });
}

} // namespace karvo
