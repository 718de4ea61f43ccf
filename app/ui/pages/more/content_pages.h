#pragma once

namespace karvo {

// Puts the more page into the navigation.
void registerContentPages();

} // namespace karvo
