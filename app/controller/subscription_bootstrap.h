#pragma once

// Brings the proxy configuration in line with the user's subscription: asks the service for
// it, publishes whether the plan is usable, keeps exactly one subscription profile, downloads
// or refreshes it, applies it and then measures every distinct proxy of the current groups.
// The home page owns one and shows its loading flag as an overlay; it runs after the first
// frame, after every sign-in and after every completed payment. At most one check runs at a
// time: a forced request during a check runs once after it, others are dropped.

#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"

namespace karvo {

class AccountState;
class AppController;
class ApiService;
class DelayTester;
class SubscriptionProfiles;
struct SubscribeInfo;

class SubscriptionBootstrap : public QObject
{
    Q_OBJECT

public:
    // Over the process-wide controller, service client, account state and latency tester.
    explicit SubscriptionBootstrap(QObject* parent = nullptr);
    SubscriptionBootstrap(AppController& controller, ApiService& api, SubscriptionProfiles& profiles,
        DelayTester& tester, AccountState& account, QObject* parent = nullptr);
    ~SubscriptionBootstrap() override;

    // Listens to sign-ins and payments from now on.
    void attach();
    // After the page's first frame: a forced check, unless a sign-in already asked for one.
    void onFirstFrame();
    // A sign-in: a forced check.
    void onLoginSuccess();
    // A completed payment: a check that downloads only when the profile is due.
    void onPaymentSuccess();

    // Never fails: every failure is logged and published as the status.
    QCoro::Task<> checkSubscriptionAndLoadConfig(bool forceUpdate = false);

    bool isLoading() const { return _loading; }
    bool isChecking() const { return _checking; }

    // Publishes the subscription and its status; true when the plan is usable.
    bool handleSubscriptionInfo(const SubscribeInfo& info);
    // Starts the latency test of every distinct proxy of the current groups, detached.
    void autoTestDelayAfterSubscriptionLoad();

    // The detached latency test, for tests to await.
    QCoro::Task<> autoTestDelay();

Q_SIGNALS:
    void loadingChanged(bool loading);
    // After every check, whatever its outcome.
    void checkFinished();

private:
    QCoro::Task<> runCheck(bool forceUpdate);
    QCoro::Task<> checkBody(bool forceUpdate);
    QCoro::Task<> applySilently();
    QCoro::Task<> wait(qint64 ms);
    void setLoading(bool loading);

    AppController& _controller;
    ApiService& _api;
    SubscriptionProfiles& _profiles;
    DelayTester& _tester;
    AccountState& _account;

    bool _disposed = false;
    bool _initialCheckDone = false;
    bool _checking = false;
    bool _loading = true;
    bool _loginTriggered = false;
    std::optional<Completer<void>> _completer;
};

} // namespace karvo
