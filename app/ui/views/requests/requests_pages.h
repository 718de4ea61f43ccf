#pragma once

namespace karvo {

// Puts the requests page into the navigation.
void registerRequestsPages();

} // namespace karvo
