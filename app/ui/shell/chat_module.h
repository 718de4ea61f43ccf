#pragma once

// Loads the customer-service chats, a plugin beside the application's library, the first time
// a chat opens (the interface is in ui/pages/kit/chat_module.h).

#include <QString>

#include "ui/pages/kit/chat_module.h"
#include "ui/pages/profile/account_page_model.h"

namespace karvo {

// The plugin's file name, beside the application's library.
QString chatModuleFileName();

// The chat plugin, loaded on first use; none (the reason logged) when it cannot be loaded.
ChatModule* chatModule();

// Puts the plugin behind the account page's and the sign-in page's chat entries.
void installChatModule();

} // namespace karvo
