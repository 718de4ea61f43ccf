#pragma once

namespace karvo {

// Provides the ticket list and the traffic detail behind the account page's entries.
void registerTicketsPages();

} // namespace karvo
