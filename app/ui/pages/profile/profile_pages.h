#pragma once

// The account page's registration. What it opens that other features build (the pages of the
// support entries, the customer-service chats, the sign-in route after sign-out) is declared
// in pages/kit/account_destinations.h; until a feature provides one, the account page opens a
// placeholder page titled as the entry.

#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/profile/account_page_model.h"

namespace karvo {

// Puts the account page into the application (the "My" page of the navigation).
void registerProfilePages();

} // namespace karvo
