#pragma once

// What the subscription card shows for a subscription record at a moment: the expiry chip,
// the traffic used against the quota, the reset line and the one action button. Pure, so the
// card only paints it and tests read it directly.

#include <optional>

#include <QDateTime>
#include <QString>

#include "service/account_records.h"

namespace karvo {

enum class SubscriptionAction
{
    buyPlan, // opens the plans page
    alreadyExpired,
    todayExpired,
    remainingDays,
    buyResetPackage,
    renewPlan,
};

enum class SubscriptionUsage
{
    normal, // primary
    high, // above 70 %: orange
    critical, // above 90 %: error
};

struct SubscriptionButton
{
    SubscriptionAction action = SubscriptionAction::renewPlan;
    QString label;
    char32_t icon = 0;
    // Error-container colours (expiring or expired), else primary-container ones.
    bool urgent = false;
    // The plan detail opens with the traffic reset package offered.
    bool reset = false;

    bool operator==(const SubscriptionButton&) const = default;
};

struct UserSubscriptionView
{
    qint64 planId = 0; // 0: no plan
    qint64 used = 0; // bytes
    qint64 quota = 0; // bytes
    double progress = 0; // used / quota, 0 to 1
    // Whole days left until the expiry, toward zero; none without an expiry.
    std::optional<qint64> days;
    bool expiringSoon = false; // 0 to 5 days
    bool expired = false; // below 0 days

    QString expiryText; // "2025-03-07", "Expired" or "Infinite"
    bool expiryUrgent = false; // the chip in the error colour
    QString usageText; // "12.50 GB / 100.00 GB"
    SubscriptionUsage usage = SubscriptionUsage::normal;
    // "Traffic will reset in 12 days", shown only with more than 5 days left.
    std::optional<QString> resetText;
    std::optional<SubscriptionButton> button;
};

// Bytes as gibibytes with two decimals: "12.50 GB".
QString gigabytes(qint64 bytes);

UserSubscriptionView userSubscriptionView(const std::optional<SubscribeInfo>& info, const QDateTime& now);

} // namespace karvo
