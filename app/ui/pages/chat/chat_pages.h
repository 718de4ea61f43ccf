#pragma once

// The customer-service chats behind the account page's and the sign-in page's entries. The
// chats are the only pages on the web engine, so they live in a plugin the application loads
// when a chat first opens (chat_plugin.h); tests and the gallery link them directly.

#include <optional>

#include "controller/auth_forms.h"
#include "service/account_records.h"
#include "ui/pages/kit/account_destinations.h"

class QWidget;

namespace karvo {

// Puts the chat pages behind the entries directly (tests, the gallery).
void registerChatPages();

// The engine's sandbox refuses to start as root (CI, containers): turns it off there, before
// the engine starts, unless the environment already decides.
void prepareChatEngine();

// The chat page for a choice that opens one; none for the others.
QWidget* createChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription);

// The sign-in page's customer-service entry: the chat in a sheet over the context.
void openCustomerServiceChat(QWidget* context, const auth::CustomerServiceChoice& choice);

} // namespace karvo
