#include "ui/views/config/config_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/config/config_view.h"
#include "ui/views/config/network_view.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/list_item.h"

namespace karvo {

namespace {

QList<QWidget*> quickOptionRows(QWidget*, const QuickOptionRowsDestination& destination)
{
    ProviderContainer& ref = *destination.ref;
    if (destination.option == QuickOption::tun)
        return { tunItem(ref), autoSetSystemDnsItem(ref), tunStackItem(ref) };
    return { systemProxyItem(ref), bypassDomainItem(ref) };
}

} // namespace

void registerConfigPages()
{
    destinations().provide<ConfigPageDestination>([](QWidget*, const ConfigPageDestination& destination) {
        return static_cast<QWidget*>(new ConfigView(*destination.controller));
    });
    destinations().provide<AdvancedConfigPageDestination>(
        [](QWidget*, const AdvancedConfigPageDestination& destination) {
            return static_cast<QWidget*>(new AdvancedConfigView(*destination.controller));
        });
    destinations().provide<QuickOptionRowsDestination>(quickOptionRows);
}

} // namespace karvo
