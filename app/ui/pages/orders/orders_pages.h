#pragma once

namespace karvo {

// Provides the order list behind the account page's orders entry.
void registerOrdersPages();

} // namespace karvo
