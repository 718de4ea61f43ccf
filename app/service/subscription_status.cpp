#include "service/subscription_status.h"

#include <QDateTime>

#include "l10n/app_localizations.h"
#include "service/account_records.h"

namespace karvo {

QString SubscriptionStatus::messageOrNoPlan() const
{
    if (message && !message->isEmpty())
        return *message;
    return l10n().noPlan();
}

SubscriptionStatus subscriptionStatusOf(const SubscribeInfo& info, qint64 nowSeconds)
{
    if (info.plan.id != 0 && !info.isExpiredAt(nowSeconds))
        return SubscriptionStatus::validStatus();
    if (info.isExpiredAt(nowSeconds))
        return SubscriptionStatus::invalid(l10n().planExpired());
    return SubscriptionStatus::invalid(l10n().noPlan());
}

SubscriptionStatus subscriptionStatusOf(const SubscribeInfo& info)
{
    return subscriptionStatusOf(info, QDateTime::currentSecsSinceEpoch());
}

} // namespace karvo
