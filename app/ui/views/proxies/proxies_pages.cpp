#include "ui/views/proxies/proxies_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/views/proxies/proxies_tab_view.h"

namespace karvo {

void registerProxiesPages()
{
    navigation().setPageBuilder(
        PageLabel::proxies, [](QWidget* parent) -> QWidget* { return new ProxiesTabView(parent); });
    destinations().provide<ProxyGroupTabsDestination>([](QWidget*, const ProxyGroupTabsDestination& destination) {
        return static_cast<ProxyGroupTabs*>(
            new ProxiesTabView(*destination.ref, *destination.controller, *destination.tester));
    });
}

} // namespace karvo
