#pragma once

namespace karvo {

// Puts the tools hub behind the sidebar's settings button and the geo resources page under its
// navigation label.
void registerSettingsPages();

} // namespace karvo
