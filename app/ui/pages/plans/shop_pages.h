#pragma once

namespace karvo {

// Puts the shop and support pages into the application: the plan detail behind the account
// page's plan button, and the order list, invite page, tickets and traffic detail behind its
// support entries.
void registerShopPages();

} // namespace karvo
