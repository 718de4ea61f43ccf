#include "ui/views/dashboard/user_subscription_view.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/theme/icons.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {
constexpr qint64 daySeconds = 24 * 60 * 60;
constexpr double gibibyte = 1073741824.0;
} // namespace

QString gigabytes(qint64 bytes)
{
    return QString::number(double(bytes) / gibibyte, 'f', 2) + u" GB"_s;
}

UserSubscriptionView userSubscriptionView(const std::optional<SubscribeInfo>& info, const QDateTime& now)
{
    const AppLocalizations& l = l10n();
    UserSubscriptionView view;
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    if (info) {
        view.planId = info->plan.id;
        view.used = info->u + info->d;
        view.quota = info->transferEnable;
        if (info->expiredAt)
            view.days = (*info->expiredAt - nowSeconds) / daySeconds;
    }
    if (view.quota > 0)
        view.progress = std::clamp(double(view.used) / double(view.quota), 0.0, 1.0);
    view.expiringSoon = view.days && *view.days >= 0 && *view.days <= 5;
    view.expired = view.days && *view.days < 0;

    const bool hasExpiry = info && info->expiredAt.has_value();
    const qint64 expiry = hasExpiry ? info->expiredAt.value_or(0) : 0;
    if (!hasExpiry)
        view.expiryText = l.noExpired();
    else if (nowSeconds > expiry)
        view.expiryText = l.expired();
    else
        view.expiryText = QDateTime::fromSecsSinceEpoch(expiry).toLocalTime().toString(u"yyyy-MM-dd"_s);
    // An expired plan is as urgent as one about to expire.
    view.expiryUrgent = view.expiringSoon || view.expired || !hasExpiry;

    view.usageText = gigabytes(view.used) + u" / "_s + gigabytes(view.quota);
    if (view.progress > 0.9)
        view.usage = SubscriptionUsage::critical;
    else if (view.progress > 0.7)
        view.usage = SubscriptionUsage::high;

    if (hasExpiry && info->resetDay && view.days && *view.days > 5)
        view.resetText = l.trafficResetDate(int(*info->resetDay));

    const bool hasPlan = view.planId != 0;
    const bool resetCondition = hasExpiry && hasPlan && expiry > nowSeconds && view.quota > 0
        && double(view.used) / double(view.quota) >= 0.8;
    const bool longLeft = view.days && *view.days > 5;
    if (!hasPlan)
        view.button
            = SubscriptionButton { SubscriptionAction::buyPlan, l.buyPlan(), Icons::shoppingCart, false, false };
    else if (view.expired)
        view.button = SubscriptionButton { SubscriptionAction::alreadyExpired, l.alreadyExpired(), Icons::autorenew,
            true, false };
    else if (view.expiringSoon && *view.days == 0)
        view.button
            = SubscriptionButton { SubscriptionAction::todayExpired, l.todayExpired(), Icons::autorenew, true, false };
    else if (view.expiringSoon)
        view.button = SubscriptionButton { SubscriptionAction::remainingDays, l.remainingDaysPrefix(int(*view.days)),
            Icons::autorenew, true, false };
    else if (resetCondition)
        view.button = SubscriptionButton { SubscriptionAction::buyResetPackage, l.buyResetPackage(), Icons::refresh,
            false, true };
    else if (longLeft)
        view.button
            = SubscriptionButton { SubscriptionAction::renewPlan, l.renewPlan(), Icons::autorenew, false, false };
    return view;
}

} // namespace karvo
