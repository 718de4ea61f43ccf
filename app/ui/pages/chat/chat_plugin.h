#pragma once

// The chat pages as the plugin the application loads when a chat first opens.

#include <QObject>

#include "ui/pages/kit/chat_module.h"

namespace karvo {

class ChatPlugin : public QObject, public ChatModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KarvoChatModule_iid)
    Q_INTERFACES(karvo::ChatModule)

public:
    ChatPlugin();

    QWidget* createChatPage(const ChatChoice& choice, const std::optional<UserInfo>& user,
        const std::optional<SubscribeInfo>& subscription) override;
    void openCustomerService(QWidget* context, const auth::CustomerServiceChoice& choice) override;
};

} // namespace karvo
