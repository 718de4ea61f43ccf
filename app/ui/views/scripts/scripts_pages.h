#pragma once

namespace karvo {

// Plugs the added-rules page and the scripts page into the advanced configuration page.
void registerScriptsPages();

} // namespace karvo
