#pragma once

// The customer-service chats run on the web engine, and the engine brings OpenGL and a large
// browser library with it. They are built as a plugin beside the application's library and
// loaded the first time a chat opens, so that a start and every other page never load either.

#include <optional>

#include <QString>
#include <QtPlugin>

#include "controller/auth_forms.h"
#include "service/account_records.h"
#include "ui/pages/profile/account_page_model.h"

class QWidget;

namespace karvo {

// What the chat plugin offers the application.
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

// The plugin's file name, beside the application's library.
QString chatModuleFileName();

// The chat plugin, loaded on first use; none (the reason logged) when it cannot be loaded.
ChatModule* chatModule();

// Puts the plugin behind the account page's and the sign-in page's chat entries.
void installChatModule();

} // namespace karvo

#define KarvoChatModule_iid "app.karvo.ChatModule/1"
Q_DECLARE_INTERFACE(karvo::ChatModule, KarvoChatModule_iid)
