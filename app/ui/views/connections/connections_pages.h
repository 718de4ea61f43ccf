#pragma once

namespace karvo {

// Puts the connections page into the navigation.
void registerConnectionsPages();

} // namespace karvo
