#pragma once

// Whether the signed-in user's plan may be used, as the connect controls read it. The
// subscription check after sign-in, the subscription card and the account page write it.

#include <optional>

#include <QString>

namespace karvo {

struct SubscribeInfo;

struct SubscriptionStatus
{
    bool valid = false;
    // What to tell the user when not valid; none: the reader's own default text.
    std::optional<QString> message;

    static SubscriptionStatus initial() { return {}; }
    static SubscriptionStatus validStatus() { return { true, std::nullopt }; }
    static SubscriptionStatus invalid(QString message) { return { false, std::move(message) }; }

    // The text a reader shows for a status that is not valid: its message, else `noPlan`.
    QString messageOrNoPlan() const;

    bool operator==(const SubscriptionStatus&) const = default;
};

// A plan is usable when it has an id and has not expired (at `nowSeconds`, Unix seconds):
// valid; expired: `planExpired`; no plan: `noPlan`.
SubscriptionStatus subscriptionStatusOf(const SubscribeInfo& info, qint64 nowSeconds);
SubscriptionStatus subscriptionStatusOf(const SubscribeInfo& info);

} // namespace karvo
