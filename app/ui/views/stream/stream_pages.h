#pragma once

namespace karvo {

// Puts the connections, requests and logs pages into the navigation (once the shell's page
// registry is part of the application).
void registerStreamPages();

} // namespace karvo
