#include "ui/pages/tickets/tickets_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/tickets/ticket_list_page.h"
#include "ui/pages/tickets/traffic_detail_page.h"

namespace karvo {

void registerTicketsPages()
{
    destinations().provide<SupportPageDestination>(SupportEntry::tickets, [](QWidget*, const SupportPageDestination&) {
        return SupportPage { new TicketListPage, {} };
    });
    destinations().provide<SupportPageDestination>(
        SupportEntry::trafficDetail, [](QWidget*, const SupportPageDestination&) {
            return SupportPage { new TrafficDetailPage, {} };
        });
}

} // namespace karvo
