#pragma once

// Puts the customer-service chats behind the account page's and the sign-in page's entries.
// The chats are the only pages on the web engine, so they live in a library of their own that
// only the application links.

#include <optional>

#include "service/account_records.h"
#include "ui/pages/profile/account_page_model.h"

class QWidget;

namespace karvo {

void registerChatPages();

// The engine's sandbox refuses to start as root (CI, containers): turns it off there, before
// the engine starts, unless the environment already decides.
void prepareChatEngine();

// The chat page for a choice that opens one; none for the others.
QWidget* createChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription);

} // namespace karvo
