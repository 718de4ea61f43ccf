#include "ui/pages/chat/chat_plugin.h"

#include "ui/pages/chat/chat_pages.h"

namespace karvo {

ChatPlugin::ChatPlugin()
{
    // Loaded before the first page, so before the engine starts and reads its environment.
    prepareChatEngine();
}

QWidget* ChatPlugin::createChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription)
{
    return karvo::createChatPage(choice, user, subscription);
}

void ChatPlugin::openCustomerService(QWidget* context, const auth::CustomerServiceChoice& choice)
{
    openCustomerServiceChat(context, choice);
}

} // namespace karvo

#include "moc_chat_plugin.cpp"
