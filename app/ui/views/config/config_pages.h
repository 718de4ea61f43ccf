#pragma once

namespace karvo {

// Plugs the basic and advanced configuration pages into the tools page, and the network rows
// into the dashboard's switch cards.
void registerConfigPages();

} // namespace karvo
