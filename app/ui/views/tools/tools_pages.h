#pragma once

namespace karvo {

// The tools hub behind the sidebar's settings button and the resources page.
void registerToolsPages();

} // namespace karvo
