#include "ui/views/dashboard/dashboard_pages.h"

#include "controller/app_controller.h"
#include "controller/subscription_bootstrap.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/views/dashboard/dashboard_view.h"
#include "ui/views/kit/view_destinations.h"

namespace karvo {

namespace {

// One bootstrap per home page, living as long as the page: it checks now (the first frame),
// after every sign-in and after every payment, and drives the page's loading overlay.
QCoro::Task<> checkSubscription(QWidget*, const SubscriptionCheckDestination& destination)
{
    QWidget* home = destination.home;
    auto* bootstrap = new SubscriptionBootstrap(home);
    QObject::connect(bootstrap, &SubscriptionBootstrap::loadingChanged, home,
        [setLoading = destination.setLoading](bool loading) { setLoading(loading); });
    bootstrap->attach();
    auto first = bootstrap->checkSubscriptionAndLoadConfig(true);
    co_await std::move(first);
}

} // namespace

void registerDashboardPages()
{
    destinations().provide<SubscriptionCheckDestination>(checkSubscription);
    navigation().setPageBuilder(
        PageLabel::dashboard, [](QWidget* parent) -> QWidget* { return new DashboardView(parent); });
}

} // namespace karvo
