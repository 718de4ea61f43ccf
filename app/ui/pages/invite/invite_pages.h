#pragma once

namespace karvo {

// Provides the invite page behind the account page's invite entry.
void registerInvitePages();

} // namespace karvo
