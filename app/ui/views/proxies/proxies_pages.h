#pragma once

namespace karvo {

// Puts the proxy groups view under the proxies label of the navigation, for whatever opens that
// page by its label.
void registerProxiesPages();

} // namespace karvo
