#include "ui/pages/chat/chat_texts.h"

#include <QDateTime>

#include "l10n/app_localizations.h"
#include "ui/pages/kit/page_format.h"

using namespace Qt::StringLiterals;

namespace karvo::chat {

namespace {

constexpr double bytesPerGb = 1073741824.0;

QString localDate(qint64 seconds, const QTimeZone& zone)
{
    const QDate date = QDateTime::fromSecsSinceEpoch(seconds, zone).date();
    return u"%1-%2-%3"_s.arg(date.year()).arg(date.month(), 2, 10, QChar(u'0')).arg(date.day(), 2, 10, QChar(u'0'));
}

} // namespace

QString formatTraffic(qint64 bytes)
{
    return QString::number(double(bytes) / bytesPerGb, 'f', 2) + u" GB"_s;
}

QString formatExpiredAt(std::optional<qint64> expiredAtSeconds, const QTimeZone& zone)
{
    if (!expiredAtSeconds)
        return l10n().noExpired();
    return localDate(*expiredAtSeconds, zone);
}

QString formatChatwootExpiredAt(std::optional<qint64> expiredAtSeconds, qint64 nowMs, const QTimeZone& zone)
{
    if (!expiredAtSeconds)
        return l10n().noExpired();
    if (*expiredAtSeconds * 1000 < nowMs)
        return l10n().expired() + u'!';
    return localDate(*expiredAtSeconds, zone);
}

ChatAttributes crispSessionData(const std::optional<SubscribeInfo>& subscription, const QTimeZone& zone)
{
    ChatAttributes data { { u"platform"_s, u"macOS"_s } };
    if (!subscription)
        return data;
    const SubscribeInfo& s = *subscription;
    data << std::pair { u"plan_name"_s, s.plan.name } << std::pair { u"plan_id"_s, QString::number(s.plan.id) }
         << std::pair { u"expired_at"_s, formatExpiredAt(s.expiredAt, zone) }
         << std::pair { u"transfer_enable"_s, formatTraffic(s.transferEnable) }
         << std::pair { u"used_traffic"_s, formatTraffic(s.u + s.d) }
         << std::pair { u"remaining_traffic"_s, formatTraffic(s.remainingTraffic()) }
         << std::pair { u"usage_percentage"_s, QString::number(s.usagePercentage(), 'f', 2) + u'%' };
    if (s.resetDay)
        data << std::pair { u"reset_day"_s, QString::number(*s.resetDay) };
    return data;
}

ChatAttributes chatwootUserAttributes(const std::optional<UserInfo>& user,
    const std::optional<SubscribeInfo>& subscription, qint64 nowMs, const QTimeZone& zone)
{
    const QString email = user ? user->email : QString();
    const qsizetype at = email.indexOf(u'@');
    const QString name = email.isEmpty() ? l10n().user() : at >= 0 ? email.left(at) : email;
    ChatAttributes attributes { { u"identifier"_s, email }, { u"name"_s, name }, { u"email"_s, email },
        { u"platform"_s, u"macOS"_s } };
    if (!subscription)
        return attributes;
    const SubscribeInfo& s = *subscription;
    attributes << std::pair { u"plan_name"_s, s.plan.name }
               << std::pair { u"expired_at"_s, formatChatwootExpiredAt(s.expiredAt, nowMs, zone) }
               << std::pair { u"transfer_enable"_s, formatTraffic(s.transferEnable) }
               << std::pair { u"used_traffic"_s, formatTraffic(s.u + s.d) }
               << std::pair { u"balance"_s, user ? formatMoney(user->balance) : QString() }
               << std::pair { u"commission_balance"_s, user ? formatMoney(user->commissionBalance) : QString() };
    return attributes;
}

} // namespace karvo::chat
