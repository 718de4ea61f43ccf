#pragma once

// The signed-in user's subscription profile (the one profile with id 999999): creating it,
// downloading it from the account's subscription address, moving that address onto the
// selected service host, storing and applying it. The check after sign-in and the "Renew
// subscription" action of the proxies sheet both go through here; they differ only in the
// addresses they fall back to and in how they report.
//
// Subscription addresses carry the user's access token: every log line goes through the
// masking logger and every status text through `maskSensitive`.

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "controller/message_data.h"
#include "models/profile.h"

namespace karvo {

class AppController;
class ApiService;

// URLs and secrets (tokens, passwords) of a text about to be shown or logged, masked.
QString maskSensitive(const QString& text);

class SubscriptionProfiles
{
public:
    static constexpr qint64 profileId = 999999;

    // Over the process-wide controller and service client.
    static SubscriptionProfiles& instance();
    SubscriptionProfiles(AppController& controller, ApiService& api);

    // A new subscription profile for `url`: id 999999, no label, updated every 24 hours,
    // standard overwrite, nothing selected or unfolded.
    static Profile newSubscriptionProfile(const QString& url);
    // The stored subscription profile, or a new one without an address when none is stored.
    Profile subscriptionProfile() const;
    // Whether a subscription profile with an address is stored.
    bool hasSubscriptionProfile() const;
    // Whether any stored profile has an address (is a subscription of any kind).
    bool hasValidLocalConfig() const;

    // Downloads a copy of `profile` whose address is `url` and answers it stamped, with the
    // address moved onto the selected service host when that differs. Throws on failure;
    // stores nothing.
    QCoro::Task<Profile> download(Profile profile, QString url);

    // ---- the check after sign-in ----
    // Downloads a new subscription profile (address, else its moved form), makes it current,
    // stores it and asks for a quiet apply. Throws when no address could be downloaded.
    QCoro::Task<> loadSubscriptionProfile(QString url);
    // The same for the stored profile, applied as the current one.
    QCoro::Task<> updateSubscriptionProfile(Profile profile, QString url);
    // Deletes the subscription profile, if any. Never fails.
    QCoro::Task<> cleanupProfiles();

    // ---- "Renew subscription" ----
    // The downloaded profile, or none when the download failed. Never throws.
    QCoro::Task<std::optional<Profile>> tryUpdateProfileWithUrl(Profile profile, QString url);
    // Asks the service for the subscription address and imports or refreshes the profile from
    // it, falling back to the moved and the stored address, or to the stored profile alone
    // when the service cannot be reached. Every outcome ends in exactly one `report`, unless
    // `isValid` says the asker is gone by then. Never throws.
    QCoro::Task<> smartImportOrUpdateConfig(
        std::function<void(MessageData)> report, std::function<bool()> isValid = [] { return true; });

private:
    // Tries `url` and then its moved form; throws the last failure. `what` names the step in the
    // log ("加载" or "更新").
    QCoro::Task<Profile> downloadWithFallback(Profile profile, QString url, QString what);
    QCoro::Task<> applyProfileAndShowSuccess(
        Profile profile, const std::function<void(MessageData)>& report, const std::function<bool()>& isValid);
    QCoro::Task<> wait(qint64 ms);

    AppController& _controller;
    ApiService& _api;
};

inline SubscriptionProfiles& subscriptionProfiles()
{
    return SubscriptionProfiles::instance();
}

} // namespace karvo
