// The account page over a held account (no service needed): a healthy plan, a plan about to
// run out with most of its traffic used, the lower cards with the gift-card box open, the
// sign-out confirmation, and the error state of a load that failed (nobody is signed in here).

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "gallery_registry.h"
#include "service/account_state.h"
#include "ui/pages/profile/profile_fragment.h"
#include "ui/pages/profile/support_card.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 gb = 1024LL * 1024 * 1024;

RemoteConfig galleryConfig()
{
    RemoteConfig config;
    config.hostSource = u"https://example.com"_s;
    config.customer = u"https://t.me/karvo"_s;
    config.crisp = u"chatwoot://chat.example.com/token"_s;
    config.exchange = 1;
    config.trafficDetails = 1;
    config.onlineTicket = 1;
    config.knowledgeCenter = 1;
    return config;
}

QWidget* accountPage(bool warning)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    SubscribeInfo subscription;
    subscription.plan = { 2, u"标准版 Standard"_s, std::nullopt };
    subscription.transferEnable = 100 * gb;
    subscription.u = 3 * gb;
    subscription.d = warning ? 89 * gb : 18 * gb;
    subscription.expiredAt = now + (warning ? 3 * 86400 + 3600 : 200 * 86400);
    subscription.resetDay = 12;
    subscription.deviceLimit = warning ? 0 : 3;
    subscription.aliveIp = 1;
    accountState().setUserInfo(UserInfo { u"demo.user@karvo.test"_s, 2500, 12850 });
    accountState().setSubscribeInfo(subscription);

    ProfileEnvironment env;
    env.remoteConfig = [] { return std::optional(galleryConfig()); };
    auto* page = new ProfileFragment(env);
    accountState().clear();
    return page;
}

void scrollToEnd(QWidget* page)
{
    auto* fragment = static_cast<ProfileFragment*>(page);
    fragment->supportCard()->giftCardBox()->setExpanded(true);
    fragment->supportCard()->giftCardBox()->codeField()->setText(u"KARVO-GIFT-10"_s);
    if (auto* area = page->findChild<QScrollArea*>()) {
        area->widget()->adjustSize();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
}

const bool accountRegistered = [] {
    gallery::add(u"70-account"_s, u"Account page"_s, [] { return accountPage(false); });
    gallery::add(u"71-account-warning"_s, u"Account page: renewal due"_s, [] { return accountPage(true); });
    gallery::add(
        u"72-account-support"_s, u"Account page: support and sign-out"_s, [] { return accountPage(false); },
        scrollToEnd);
    gallery::add(
        u"73-account-logout"_s, u"Account page: sign-out confirmation"_s, [] { return accountPage(false); },
        [](QWidget* page) { static_cast<ProfileFragment*>(page)->handleLogout(); });
    gallery::add(u"74-account-error"_s, u"Account page: load failed"_s, [] {
        accountState().clear();
        return new ProfileFragment();
    });
    return true;
}();

} // namespace
