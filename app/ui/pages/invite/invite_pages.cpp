#include "ui/pages/invite/invite_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/pages/invite/invite_code_page.h"
#include "ui/pages/kit/account_destinations.h"

namespace karvo {

void registerInvitePages()
{
    destinations().provide<SupportPageDestination>(SupportEntry::invite, [](QWidget*, const SupportPageDestination&) {
        return SupportPage { new InviteCodePage, {} };
    });
}

} // namespace karvo
