#pragma once

// What the chat plugin offers the application. The customer-service chats run on the web
// engine, which brings OpenGL and a large browser library with it; they are built as a plugin
// the shell loads the first time a chat opens (ui/shell/chat_module.h), so that a start and
// every other page never load either.

#include <optional>

#include <QtPlugin>

#include "controller/auth_forms.h"
#include "service/account_records.h"
#include "ui/pages/kit/account_destinations.h"

class QWidget;

namespace karvo {

class ChatModule
{
public:
    virtual ~ChatModule() = default;

    // The chat page for a choice that opens one; none for the others.
    virtual QWidget* createChatPage(const ChatChoice& choice, const std::optional<UserInfo>& user,
        const std::optional<SubscribeInfo>& subscription) = 0;
    // The sign-in page's customer-service entry: the chat in a sheet over the context.
    virtual void openCustomerService(QWidget* context, const auth::CustomerServiceChoice& choice) = 0;
};

} // namespace karvo

#define KarvoChatModule_iid "app.karvo.ChatModule/1"
Q_DECLARE_INTERFACE(karvo::ChatModule, KarvoChatModule_iid)
