#pragma once

namespace karvo {

// Puts the plans page into the navigation and provides the plan detail page that the account
// page and the dashboard's account card open.
void registerPlansPages();

} // namespace karvo
