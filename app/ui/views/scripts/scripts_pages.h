#pragma once

namespace karvo {

// Plugs the scripts page into the advanced configuration page.
void registerScriptsPages();

} // namespace karvo
