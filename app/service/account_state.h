#pragma once

// The signed-in account as the whole interface sees it: who is signed in, their subscription,
// and a pulse on every successful sign-in. One instance per process; pages read it and listen.

#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "service/subscription_status.h"

namespace karvo {

class ApiService;

// The signed-in account as one load reads it.
struct Account
{
    UserInfo userInfo;
    SubscribeInfo subscribeInfo;
};

class AccountState : public QObject
{
    Q_OBJECT

public:
    static AccountState& instance();

    const std::optional<UserInfo>& userInfo() const { return _userInfo; }
    void setUserInfo(std::optional<UserInfo> info);
    void clearUserInfo() { setUserInfo(std::nullopt); }

    const std::optional<SubscribeInfo>& subscribeInfo() const { return _subscribeInfo; }
    void setSubscribeInfo(std::optional<SubscribeInfo> info);
    void clearSubscribeInfo() { setSubscribeInfo(std::nullopt); }

    // Flips on every successful sign-in (form, auto-login, registration), so a listener sees a
    // change whatever the previous value was.
    bool loginSuccess() const { return _loginSuccess; }
    void notifyLoginSuccess();

    // Flips after every completed payment and every redeemed gift card; the home page's
    // subscription check and the subscription card reload on it.
    bool paymentSuccess() const { return _paymentSuccess; }
    void notifyPaymentSuccess();

    // Whether the signed-in user's plan may be used, and what to tell them when not. Starts not
    // valid without a message, so nothing treats the plan as usable before the first check.
    const SubscriptionStatus& subscriptionStatus() const { return _subscriptionStatus; }
    void setSubscriptionStatus(SubscriptionStatus status);

    // Sign-out: both holders cleared.
    void clear();

    // The one load of the account: the user, then the subscription (one after the other,
    // never together). Its answer becomes the user and the subscription here, whoever asked
    // and whether or not they are still there, unless a newer load started meanwhile (that
    // one decides). Throws the service's failure, which leaves both as they were.
    QCoro::Task<Account> refresh(ApiService& api);
    // The user alone (the balances a page shows beside its own data), by the same rule: the
    // answer becomes the user here unless a newer load of the user started meanwhile.
    QCoro::Task<UserInfo> refreshUserInfo(ApiService& api);
    // The subscription alone: its answer becomes the subscription here, a failure clears it
    // (and is rethrown); either only while no newer load of the account started meanwhile.
    QCoro::Task<> reloadSubscription(ApiService& api);

Q_SIGNALS:
    void userInfoChanged();
    void subscribeInfoChanged();
    void loginSucceeded();
    void paymentSucceeded();
    void subscriptionStatusChanged();

private:
    std::optional<UserInfo> _userInfo;
    std::optional<SubscribeInfo> _subscribeInfo;
    bool _loginSuccess = false;
    bool _paymentSuccess = false;
    SubscriptionStatus _subscriptionStatus;
    quint64 _refreshes = 0;
    // Every load of the user counts here, the whole account's and the user's alone.
    quint64 _userRefreshes = 0;
};

inline AccountState& accountState()
{
    return AccountState::instance();
}

// The subscription reload the shop pages use: the account state's subscription becomes the
// service's answer, or none when the call fails (which is rethrown), unless a newer load of
// the account decides.
QCoro::Task<> reloadSubscribeInfo();

} // namespace karvo
