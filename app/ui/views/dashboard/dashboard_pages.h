#pragma once

namespace karvo {

// Puts the dashboard into the application: its page, the subscription check of every home
// page, and the settings rows behind the quick option cards.
void registerDashboardPages();

} // namespace karvo
