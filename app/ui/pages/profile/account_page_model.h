#pragma once

// What the account page shows, worked out from the account, the subscription, the remote
// configuration and the time: no widgets, so every rule is testable as a table.

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include "service/account_records.h"
#include "service/remote_config.h"
#include "ui/pages/kit/account_destinations.h"

namespace karvo {

// The one button of the user card, by the first rule that applies.
enum class AccountAction
{
    none, // a plan without expiry that cannot buy a reset
    buyPlan,
    todayExpired,
    remainingDays,
    alreadyExpired,
    buyResetPackage,
    renewPlan,
};

// How full the quota is: the figures and the bar change colour above 70 % and above 90 %.
enum class UsageLevel
{
    normal,
    high,
    critical,
};

// The expiry pill's colours.
enum class PillTone
{
    normal,
    warning, // expiring within five days, or expired
    noExpiry,
};

struct UserCardModel
{
    QString email;
    QString planName;
    std::optional<qint64> planId; // none without a subscription; 0 counts as no plan
    qint64 usedBytes = 0;
    qint64 totalBytes = 0;
    double progress = 0; // 0 to 1
    UsageLevel usage = UsageLevel::normal;
    qint64 daysLeft = 0;
    bool expiringSoon = false;
    bool expired = false;
    bool warning = false;
    QString expiryText;
    PillTone pill = PillTone::normal;
    // The devices row: online count and limit (0 = unlimited); none hides the row.
    std::optional<std::pair<qint64, qint64>> devices;
    // The reset row's days; none hides the row.
    std::optional<qint64> resetDays;
    AccountAction action = AccountAction::none;
    // Whether the button wears the error palette (a renewal that is due) rather than the primary one.
    bool actionIsUrgent = false;

    bool operator==(const UserCardModel&) const = default;
};

// The moment and the zone the page judges expiry in; tests fix both.
struct PageTime
{
    qint64 nowMs = 0;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// Whether the account has a plan: an id that is there and not 0.
bool hasPlan(const std::optional<qint64>& planId);

// Whole days from `now` to the expiry, truncated toward zero (±23 h is 0, −25 h is −1).
qint64 daysLeft(qint64 expiredAtSeconds, qint64 nowMs);

// "a****e.com" for "a@somee.com": the first letter, four asterisks, the last letter of the
// domain's first label and the rest of the domain. A text without exactly one "@" is kept.
QString maskEmail(const QString& email);

// "Infinite" without an expiry, "Expired" after it, else the local date ("2026-03-07").
QString formatExpiredAt(std::optional<qint64> expiredAtSeconds, const PageTime& time);

// Bytes as gigabytes with two decimals: "5.00 GB".
QString formatTrafficGb(qint64 bytes);

// A plan in use, not expired, with at least 80 % of a non-zero quota used.
bool shouldShowResetButton(const std::optional<SubscribeInfo>& subscription, const PageTime& time);

UserCardModel userCardModel(
    const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription, const PageTime& time);

// The label of the action button ("Remaining 3 days,renew now").
QString actionLabel(AccountAction action, qint64 daysLeft);

// ---- the help-and-support card ------------------------------------------------------------

// The entries shown, in order, for the configuration (none before one was loaded) and layout.
QList<SupportEntry> supportEntries(const std::optional<RemoteConfig>& config, bool isMobile);

// Gift cards are offered when a configuration enables "exchange"; 2 means the Xboard endpoint.
bool giftCardsShown(const std::optional<RemoteConfig>& config);
bool usesXboardGiftCards(const std::optional<RemoteConfig>& config);

// ---- the customer-service chat ------------------------------------------------------------

// Which chat the configured "crisp" text asks for: "chatwoot://<server>/<token>",
// "salesmartly://<address>" (either prefix in any letter case), or a Crisp site id.
ChatChoice chooseChat(const QString& configured);

// ---- configured links ----------------------------------------------------------------------

enum class LinkType
{
    website,
    group,
};

// The address to open, or the message to show instead.
struct ConfiguredLink
{
    QString address;
    QString message;
};
ConfiguredLink configuredLink(const std::optional<RemoteConfig>& config, LinkType type);

} // namespace karvo
