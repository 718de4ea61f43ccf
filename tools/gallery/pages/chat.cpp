// The customer-service chats over fake vendor pages served on loopback: each vendor's chat
// once it is up, the Chatwoot loading cover, and the failure overlay with its counted retry.

#include <chrono>

#include <QTimeZone>

#include "fake_vendor_server.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/pages/chat/chat_pages.h"
#include "ui/pages/chat/chat_panel.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_texts.h"
#include "ui/pages/chat/chat_web_view.h"
#include "ui/pages/chat/chatwoot_chat_page.h"
#include "ui/pages/chat/crisp_chat_page.h"
#include "ui/pages/chat/salesmartly_chat_page.h"
#include "ui/widgets/common_scaffold.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Before the application object: the engine reads its environment when it starts.
const bool enginePrepared = [] {
    prepareChatEngine();
    return true;
}();

test::FakeVendorServer& vendors()
{
    static test::FakeVendorServer* server = [] {
        auto* s = new test::FakeVendorServer;
        s->listen();
        setChatAddressPolicy(httpsOrLoopbackPolicy);
        return s;
    }();
    return *server;
}

UserInfo sampleUser()
{
    return { u"ann.lee@example.com"_s, 1990, 250 };
}

SubscribeInfo sampleSubscription()
{
    SubscribeInfo s;
    s.expiredAt = 1798761600;
    s.u = 3LL * 1073741824;
    s.d = 5LL * 1073741824;
    s.transferEnable = 100LL * 1073741824;
    s.plan.id = 3;
    s.plan.name = u"Pro"_s;
    s.resetDay = 1;
    return s;
}

QWidget* scaffold(QWidget* body)
{
    return new CommonScaffold(l10n().onlineCustomerService(), body);
}

ChatPanel* panelOf(QWidget* page)
{
    return page->findChild<ChatPanel*>();
}

// Ready once the panel has been in `state` for a few polls: the engine paints a moment later.
bool settledIn(QWidget* page, ChatLoadingState state)
{
    ChatPanel* panel = panelOf(page);
    const int seen = panel && panel->loadingState() == state ? page->property("settled").toInt() + 1 : 0;
    page->setProperty("settled", seen);
    return seen >= 10;
}

bool chatUp(QWidget* page)
{
    return settledIn(page, ChatLoadingState::loaded);
}

bool chatFailed(QWidget* page)
{
    return settledIn(page, ChatLoadingState::error);
}

ChatWidget* crispChat()
{
    ChatRetryPolicy::setDelayUnit(1s);
    setCrispEndpoints(CrispEndpoints { vendors().url(u"/chat/embed/"_s), vendors().url(u"/l.js"_s) });
    const SubscribeInfo subscription = sampleSubscription();
    return new ChatWidget(sampleUser().email, sampleUser().email, u"demo-site"_s,
        chat::crispSessionData(subscription, QTimeZone::systemTimeZone()));
}

const bool chatRegistered = [] {
    gallery::add(
        u"chat-crisp"_s, u"Chat: Crisp"_s, [] { return scaffold(crispChat()); }, {}, chatUp);
    gallery::add(
        u"chat-chatwoot"_s, u"Chat: Chatwoot"_s,
        [] {
            return scaffold(new ChatwootCustomerServicePage(
                vendors().base().toString(), u"token"_s, sampleUser(), sampleSubscription()));
        },
        {}, chatUp);
    gallery::add(u"chat-chatwoot-loading"_s, u"Chat: Chatwoot loading"_s, [] {
        return scaffold(
            new ChatwootCustomerServicePage(vendors().base().toString(), u"token"_s, sampleUser(), std::nullopt));
    });
    gallery::add(
        u"chat-salesmartly"_s, u"Chat: SaleSmartly"_s,
        [] { return scaffold(new SalesmartlyCustomerServicePage(vendors().url(u"/salesmartly.html"_s).toString())); },
        {}, chatUp);
    gallery::add(
        u"chat-retry"_s, u"Chat: failed, with retry"_s,
        [] {
            // A port nobody listens on; the automatic attempt is far away, so the overlay stays.
            ChatRetryPolicy::setDelayUnit(1h);
            vendors();
            const QUrl dead(u"http://127.0.0.1:%1/chat/embed/"_s.arg(test::deadPort()));
            setCrispEndpoints(CrispEndpoints { dead, dead });
            return scaffold(new ChatWidget(u"User"_s, QString(), u"demo-site"_s, {}));
        },
        {}, chatFailed);
    return true;
}();

} // namespace
