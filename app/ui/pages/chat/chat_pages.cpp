#include "ui/pages/chat/chat_pages.h"

#include <unistd.h>

#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/pages/chat/chatwoot_chat_page.h"
#include "ui/pages/chat/crisp_chat_page.h"
#include "ui/pages/chat/salesmartly_chat_page.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/widgets/common_scaffold.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr double chatSheetWidth = 450;

QWidget* createSignInChatPage(const auth::CustomerServiceChoice& choice)
{
    using Kind = auth::CustomerServiceChoice::Kind;
    switch (choice.kind) {
    case Kind::crisp:
        return new CustomerServicePage();
    case Kind::chatwoot:
        return new ChatwootCustomerServicePage(choice.host, choice.token);
    case Kind::salesmartly:
        return new SalesmartlyCustomerServicePage(choice.address);
    default:
        return nullptr;
    }
}

} // namespace

QWidget* createChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription)
{
    switch (choice.kind) {
    case ChatChoice::Kind::crisp:
        return new CustomerServicePage(user, subscription);
    case ChatChoice::Kind::chatwoot:
        return new ChatwootCustomerServicePage(choice.baseUrl, choice.websiteToken, user, subscription);
    case ChatChoice::Kind::salesmartly:
        return new SalesmartlyCustomerServicePage(choice.pageUrl);
    default:
        return nullptr;
    }
}

void openCustomerServiceChat(QWidget* context, const auth::CustomerServiceChoice& choice)
{
    using Kind = auth::CustomerServiceChoice::Kind;
    if (choice.kind != Kind::crisp && choice.kind != Kind::chatwoot && choice.kind != Kind::salesmartly)
        return;
    auto builder = [choice](SheetType) -> QWidget* {
        return new CommonScaffold(l10n().onlineCustomerService(), createSignInChatPage(choice));
    };
    ExtendProps props;
    props.maxWidth = chatSheetWidth;
    runDetached(showExtend(context, builder, props), u"showCustomerServicePage"_s);
}

void registerChatPages()
{
    destinations().provide<ChatPageDestination>([](QWidget*, const ChatPageDestination& destination) {
        return createChatPage(destination.choice, destination.user, destination.subscription);
    });
    destinations().provide<CustomerServiceDestination>(
        [](QWidget* context, const CustomerServiceDestination& destination) {
            openCustomerServiceChat(context, destination.choice);
        });
}

void prepareChatEngine()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace karvo
