#pragma once

namespace karvo {

// Plugs the global added-rules page into the advanced configuration page.
void registerRulesPages();

} // namespace karvo
