#include "ui/views/dashboard/dashboard_pages.h"

#include <QPointer>

#include "controller/app_controller.h"
#include "controller/subscription_bootstrap.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/shell/home_page.h"
#include "ui/views/config/network_view.h"
#include "ui/views/dashboard/dashboard_view.h"
#include "ui/views/dashboard/quick_option_cards.h"
#include "ui/widgets/list_item.h"

namespace karvo {

namespace {

// One bootstrap per home page, living as long as the page: it checks now (the first frame),
// after every sign-in and after every payment, and drives the page's loading overlay.
QCoro::Task<> checkSubscription(QWidget*, const SubscriptionCheckDestination& destination)
{
    HomePage& home = *destination.home;
    auto* bootstrap = new SubscriptionBootstrap(&home);
    const QPointer<HomePage> page(&home);
    QObject::connect(bootstrap, &SubscriptionBootstrap::loadingChanged, &home, [page](bool loading) {
        if (page)
            page->setLoading(loading);
    });
    bootstrap->attach();
    auto first = bootstrap->checkSubscriptionAndLoadConfig(true);
    co_await std::move(first);
}

QList<QWidget*> quickOptionRows(QWidget*, const QuickOptionRowsDestination& destination)
{
    ProviderContainer& ref = *destination.ref;
    if (destination.option == QuickOption::tun)
        return { tunItem(ref), autoSetSystemDnsItem(ref), tunStackItem(ref) };
    return { systemProxyItem(ref), bypassDomainItem(ref) };
}

} // namespace

void registerDashboardPages()
{
    destinations().provide<SubscriptionCheckDestination>(checkSubscription);
    destinations().provide<QuickOptionRowsDestination>(quickOptionRows);
    navigation().setPageBuilder(
        PageLabel::dashboard, [](QWidget* parent) -> QWidget* { return new DashboardView(parent); });
}

} // namespace karvo
