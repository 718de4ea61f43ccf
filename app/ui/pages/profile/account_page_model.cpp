#include "ui/pages/profile/account_page_model.h"

#include <algorithm>

#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
constexpr double bytesPerGb = 1024.0 * 1024.0 * 1024.0;
constexpr int warningDays = 5;
constexpr double resetThreshold = 0.8;

bool isAfterExpiry(qint64 expiredAtSeconds, qint64 nowMs)
{
    return nowMs > expiredAtSeconds * 1000;
}

double usageProgress(qint64 used, qint64 total)
{
    if (total <= 0)
        return 0;
    return std::clamp(double(used) / double(total), 0.0, 1.0);
}

} // namespace

bool hasPlan(const std::optional<qint64>& planId)
{
    return planId && *planId != 0;
}

qint64 daysLeft(qint64 expiredAtSeconds, qint64 nowMs)
{
    // Integer division truncates toward zero, as whole days should.
    return (expiredAtSeconds * 1000 - nowMs) / msPerDay;
}

QString maskEmail(const QString& email)
{
    if (email.isEmpty())
        return {};
    const QStringList parts = email.split(u'@');
    if (parts.size() != 2)
        return email;
    const QString& local = parts[0];
    const QStringList labels = parts[1].split(u'.');
    QString result = local.left(1) + u"****"_s;
    if (labels.size() >= 2 && !labels.first().isEmpty())
        result += labels.first().right(1);
    if (labels.size() >= 2)
        result += u'.' + labels.mid(1).join(u'.');
    return result;
}

QString formatExpiredAt(std::optional<qint64> expiredAtSeconds, const PageTime& time)
{
    if (!expiredAtSeconds)
        return l10n().noExpired();
    if (isAfterExpiry(*expiredAtSeconds, time.nowMs))
        return l10n().expired();
    const QDate date = QDateTime::fromMSecsSinceEpoch(*expiredAtSeconds * 1000, time.zone).date();
    return u"%1-%2-%3"_s.arg(date.year()).arg(date.month(), 2, 10, QChar(u'0')).arg(date.day(), 2, 10, QChar(u'0'));
}

QString formatTrafficGb(qint64 bytes)
{
    return QString::number(double(bytes) / bytesPerGb, 'f', 2) + u" GB"_s;
}

bool shouldShowResetButton(const std::optional<SubscribeInfo>& subscription, const PageTime& time)
{
    if (!subscription || subscription->plan.id == 0 || !subscription->expiredAt)
        return false;
    if (isAfterExpiry(*subscription->expiredAt, time.nowMs))
        return false;
    const qint64 total = subscription->transferEnable;
    if (total <= 0)
        return false;
    return double(subscription->u + subscription->d) / double(total) >= resetThreshold;
}

UserCardModel userCardModel(
    const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription, const PageTime& time)
{
    UserCardModel card;
    card.email = user ? user->email : QString();
    card.planName = subscription ? subscription->plan.name : l10n().noSubscription();
    if (subscription) {
        card.planId = subscription->plan.id;
        card.usedBytes = subscription->u + subscription->d;
        card.totalBytes = subscription->transferEnable;
    }
    card.progress = usageProgress(card.usedBytes, card.totalBytes);
    card.usage = card.progress > 0.9 ? UsageLevel::critical
        : card.progress > 0.7        ? UsageLevel::high
                                     : UsageLevel::normal;

    const std::optional<qint64> expiredAt = subscription ? subscription->expiredAt : std::nullopt;
    if (expiredAt) {
        card.daysLeft = daysLeft(*expiredAt, time.nowMs);
        card.expiringSoon = card.daysLeft >= 0 && card.daysLeft <= warningDays;
        card.expired = card.daysLeft < 0;
    }
    card.warning = card.expiringSoon || card.expired;
    card.expiryText = formatExpiredAt(expiredAt, time);
    card.pill = card.warning ? PillTone::warning : expiredAt ? PillTone::normal : PillTone::noExpiry;

    if (subscription && subscription->deviceLimit)
        card.devices = std::pair { subscription->aliveIp.value_or(0), *subscription->deviceLimit };
    if (expiredAt && subscription->resetDay && !card.warning && card.daysLeft >= 0)
        card.resetDays = *subscription->resetDay;

    if (!hasPlan(card.planId))
        card.action = AccountAction::buyPlan;
    else if (card.expiringSoon)
        card.action = card.daysLeft == 0 ? AccountAction::todayExpired : AccountAction::remainingDays;
    else if (card.expired)
        card.action = AccountAction::alreadyExpired;
    else if (shouldShowResetButton(subscription, time))
        card.action = AccountAction::buyResetPackage;
    else if (expiredAt && card.daysLeft > warningDays)
        card.action = AccountAction::renewPlan;
    card.actionIsUrgent = card.action != AccountAction::buyPlan && card.warning;
    return card;
}

QString actionLabel(AccountAction action, qint64 days)
{
    switch (action) {
    case AccountAction::buyPlan:
        return l10n().buyPlan();
    case AccountAction::todayExpired:
        return l10n().todayExpired();
    case AccountAction::remainingDays:
        return l10n().remainingDaysPrefix(int(days));
    case AccountAction::alreadyExpired:
        return l10n().alreadyExpired();
    case AccountAction::buyResetPackage:
        return l10n().buyResetPackage();
    case AccountAction::renewPlan:
        return l10n().renewPlan();
    case AccountAction::none:
        break;
    }
    return {};
}

QList<SupportEntry> supportEntries(const std::optional<RemoteConfig>& config, bool isMobile)
{
    QList<SupportEntry> entries { SupportEntry::orders };
    if (!config || config->trafficDetails != 0)
        entries.append(SupportEntry::trafficDetail);
    if (!config || config->onlineTicket != 0)
        entries.append(SupportEntry::tickets);
    if (config && !config->crisp.isEmpty())
        entries.append(SupportEntry::customerService);
    if (config && !config->hostSource.isEmpty())
        entries.append(SupportEntry::website);
    if (config && !config->customer.isEmpty())
        entries.append(SupportEntry::group);
    entries.append(SupportEntry::invite);
    if (!config || config->knowledgeCenter != 0)
        entries.append(SupportEntry::knowledgeCenter);
    if (giftCardsShown(config))
        entries.append(SupportEntry::giftCards);
    entries.append(SupportEntry::changePassword);
    if (isMobile)
        entries.append(SupportEntry::tools);
    return entries;
}

bool giftCardsShown(const std::optional<RemoteConfig>& config)
{
    return config && config->exchange != 0;
}

bool usesXboardGiftCards(const std::optional<RemoteConfig>& config)
{
    return config && config->exchange == 2;
}

ChatChoice chooseChat(const QString& configured)
{
    // The sign-in page reads the same setting: one reading for both.
    using Kind = ChatChoice::Kind;
    using Auth = auth::CustomerServiceChoice::Kind;
    const auth::CustomerServiceChoice choice = auth::chooseCustomerService(true, configured);
    switch (choice.kind) {
    case Auth::chatwoot:
        return { Kind::chatwoot, choice.host, choice.token, {} };
    case Auth::chatwootFormatError:
        return { Kind::chatwootFormatError, {}, {}, {} };
    case Auth::salesmartly:
        return { Kind::salesmartly, {}, {}, choice.address };
    case Auth::salesmartlyFormatError:
        return { Kind::salesmartlyFormatError, {}, {}, {} };
    case Auth::crisp:
        return { Kind::crisp, {}, {}, {} };
    case Auth::configLoading:
    case Auth::notFound:
        break;
    }
    return { Kind::notConfigured, {}, {}, {} };
}

ConfiguredLink configuredLink(const std::optional<RemoteConfig>& config, LinkType type)
{
    if (!config)
        return { {}, l10n().cannotGetConfigError() };
    switch (type) {
    case LinkType::website:
        if (config->hostSource.isEmpty())
            return { {}, l10n().cannotGetOfficialWebsiteUrl() };
        return { config->hostSource, {} };
    case LinkType::group:
        if (config->customer.isEmpty())
            return { {}, l10n().cannotGetGroupUrl() };
        return { config->customer, {} };
    }
    return { {}, l10n().unknownLinkType() };
}

} // namespace karvo
