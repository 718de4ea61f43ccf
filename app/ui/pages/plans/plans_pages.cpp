#include "ui/pages/plans/plans_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/pages/plans/open_plan_detail.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"

namespace karvo {

void registerPlansPages()
{
    navigation().setPageBuilder(
        PageLabel::plans, [](QWidget* parent) -> QWidget* { return new PlansFragment(parent); });
    destinations().provide<PlanDetailDestination>([](QWidget* context, const PlanDetailDestination& destination) {
        return pushPlanDetail(context, destination.plan, destination.selectResetOption);
    });
}

} // namespace karvo
