#include "controller/subscription_bootstrap.h"

#include <QMap>
#include <QTimer>

#include "common/clock.h"
#include "common/debouncer.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/subscription_profiles.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "service/api_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {
constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
} // namespace

SubscriptionBootstrap::SubscriptionBootstrap(QObject* parent)
    : SubscriptionBootstrap(
        appController(), apiService(), subscriptionProfiles(), DelayTester::instance(), accountState(), parent)
{ }

SubscriptionBootstrap::SubscriptionBootstrap(AppController& controller, ApiService& api, SubscriptionProfiles& profiles,
    DelayTester& tester, AccountState& account, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _api(api)
    , _profiles(profiles)
    , _tester(tester)
    , _account(account)
{ }

SubscriptionBootstrap::~SubscriptionBootstrap()
{
    // Whoever waits for the running check must not wait forever; it sees the flag and stops.
    _disposed = true;
    if (_completer)
        safeCompleter(*_completer);
}

void SubscriptionBootstrap::attach()
{
    connect(&_account, &AccountState::loginSucceeded, this, &SubscriptionBootstrap::onLoginSuccess);
    connect(&_account, &AccountState::paymentSucceeded, this, &SubscriptionBootstrap::onPaymentSuccess);
}

void SubscriptionBootstrap::onFirstFrame()
{
    if (_loginTriggered)
        return;
    runDetached(checkSubscriptionAndLoadConfig(true), u"checkSubscription"_s);
}

void SubscriptionBootstrap::onLoginSuccess()
{
    _loginTriggered = true;
    runDetached(checkSubscriptionAndLoadConfig(true), u"checkSubscription"_s);
}

void SubscriptionBootstrap::onPaymentSuccess()
{
    _initialCheckDone = false;
    runDetached(checkSubscriptionAndLoadConfig(false), u"checkSubscription"_s);
}

void SubscriptionBootstrap::setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    Q_EMIT loadingChanged(loading);
}

QCoro::Task<> SubscriptionBootstrap::wait(qint64 ms)
{
    Completer<void> done;
    _controller.clock().callLater(ms, nullptr, [done]() mutable { done.complete(); });
    co_await done.future();
}

QCoro::Task<> SubscriptionBootstrap::checkSubscriptionAndLoadConfig(bool forceUpdate)
{
    const auto alive = guard(this);
    if (_checking) {
        if (!forceUpdate)
            co_return;
        // A sign-in during a check: its own forced check runs once the current one is over.
        if (_completer) {
            const Completer<void> running = *_completer;
            co_await running.future();
        }
        if (!alive || _disposed || _checking)
            co_return;
        co_await runCheck(true);
        co_return;
    }
    if (!forceUpdate && _initialCheckDone)
        co_return;
    co_await runCheck(forceUpdate);
}

QCoro::Task<> SubscriptionBootstrap::runCheck(bool forceUpdate)
{
    const auto alive = guard(this);
    if (!forceUpdate)
        _initialCheckDone = true;
    _checking = true;
    _completer.emplace();
    const Completer<void> completer = *_completer;
    setLoading(true);

    try {
        co_await checkBody(forceUpdate);
    } catch (...) {
        commonPrint().log(u"[订阅更新] 检查订阅状态失败: "_s + errorText(std::current_exception()), LogLevel::error);
        if (alive)
            _account.setSubscriptionStatus(SubscriptionStatus::invalid(l10n().checkError()));
    }

    if (!alive)
        co_return;
    _checking = false;
    _completer.reset();
    setLoading(false);
    Q_EMIT checkFinished();
    // Last: a waiting forced check starts inside this call.
    Completer<void> done = completer;
    safeCompleter(done);
}

QCoro::Task<> SubscriptionBootstrap::applySilently()
{
    co_await _controller.applyProfile(false, {}, true);
}

QCoro::Task<> SubscriptionBootstrap::checkBody(bool forceUpdate)
{
    const auto alive = guard(this);
    if (!_api.token()) {
        _account.setSubscriptionStatus(SubscriptionStatus::invalid(l10n().pleaseLogin()));
        setLoading(false);
        co_return;
    }

    const SubscribeResponse response = co_await _api.fetchSubscribeInfo();
    if (!alive)
        co_return;
    const SubscribeInfo info = response.data;
    const bool usable = handleSubscriptionInfo(info);
    const bool hasLocal = _profiles.hasValidLocalConfig();

    if (!usable) {
        if (hasLocal)
            co_await _profiles.cleanupProfiles();
        if (alive)
            setLoading(false);
        co_return;
    }

    const QString url = info.subscribeUrl.value_or(QString());
    if (url.isEmpty()) {
        if (hasLocal)
            co_await applySilently();
        if (alive)
            setLoading(false);
        co_return;
    }

    const Profile stored = _profiles.subscriptionProfile();
    if (stored.url.isEmpty()) {
        std::exception_ptr failure;
        try {
            co_await _profiles.loadSubscriptionProfile(url);
            co_await wait(100);
            if (alive)
                autoTestDelayAfterSubscriptionLoad();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            commonPrint().log(u"[订阅更新] 订阅配置加载失败: "_s + errorText(failure), LogLevel::error);
            // Nobody asked and waits for it; a subscription the database would not keep is said.
            _controller.tellNotStored(failure);
            if (hasLocal) {
                try {
                    co_await applySilently();
                } catch (...) {
                    commonPrint().log(
                        u"[订阅更新] 应用默认配置失败: "_s + errorText(std::current_exception()), LogLevel::error);
                }
            }
        }
        co_return;
    }

    const qint64 nowMs = _controller.clock().nowMs();
    const bool due
        = forceUpdate || !stored.lastUpdateDate || nowMs - stored.lastUpdateDate->toMSecsSinceEpoch() >= dayMs;
    if (due) {
        std::exception_ptr failure;
        try {
            co_await _profiles.updateSubscriptionProfile(stored, url);
            co_await wait(100);
            if (alive)
                autoTestDelayAfterSubscriptionLoad();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The profile as it was keeps working; the next check tries the download again.
            commonPrint().log(
                u"[订阅更新] 更新订阅配置失败: %1，使用现有配置"_s.arg(errorText(failure)), LogLevel::error);
            _controller.tellNotStored(failure);
            co_await applySilently();
            if (alive)
                autoTestDelayAfterSubscriptionLoad();
        }
        co_return;
    }

    co_await applySilently();
    if (alive)
        autoTestDelayAfterSubscriptionLoad();
}

bool SubscriptionBootstrap::handleSubscriptionInfo(const SubscribeInfo& info)
{
    try {
        _account.setSubscribeInfo(info);
        const SubscriptionStatus status = subscriptionStatusOf(info, _controller.clock().nowMs() / 1000);
        _account.setSubscriptionStatus(status);
        return status.valid;
    } catch (...) {
        commonPrint().log(u"subscription info not applied: "_s + errorText(std::current_exception()), LogLevel::warning);
        return false;
    }
}

void SubscriptionBootstrap::autoTestDelayAfterSubscriptionLoad()
{
    // Detached: the check does not wait for the measurements.
    QTimer::singleShot(0, this, [this] { runDetached(autoTestDelay(), u"autoTestDelay"_s); });
}

QCoro::Task<> SubscriptionBootstrap::autoTestDelay()
{
    const auto alive = guard(this);
    try {
        co_await wait(200);
        if (!alive)
            co_return;
        // The profile just stored is applied after a debounce longer than this wait: apply it
        // now, so the measurements are of its proxies and not of the previous configuration's.
        // The debounced apply then finds nothing left to do.
        if (_controller.debouncer().isPending(FunctionTag::applyProfile)) {
            co_await _controller.applyProfile(false, {}, true);
            if (!alive)
                co_return;
        }
        const QList<Group> groups = _controller.getCurrentGroups();
        if (groups.isEmpty()) {
            commonPrint().log(u"没有可用的节点组，跳过延迟测试"_s);
            co_return;
        }
        commonPrint().log(u"开始自动测试节点延迟..."_s);
        QList<Proxy> proxies;
        QSet<QString> seen;
        std::optional<QString> testUrl;
        for (const Group& group : groups) {
            if (group.all.isEmpty())
                continue;
            if (!testUrl && group.testUrl && !group.testUrl->isEmpty())
                testUrl = group.testUrl;
            for (const Proxy& proxy : group.all) {
                if (seen.contains(proxy.name))
                    continue;
                seen.insert(proxy.name);
                proxies << proxy;
            }
        }
        if (proxies.isEmpty()) {
            commonPrint().log(u"没有可用的节点，跳过延迟测试"_s);
            co_return;
        }
        commonPrint().log(u"准备测试 %1 个唯一节点的延迟"_s.arg(proxies.size()));
        if (!alive)
            co_return;
        try {
            co_await _tester.delayTest(proxies, testUrl);
            if (alive)
                commonPrint().log(u"节点延迟测试完成"_s);
        } catch (...) {
            commonPrint().log(u"延迟测试失败: "_s + errorText(std::current_exception()));
        }
    } catch (...) {
        commonPrint().log(u"自动测试延迟失败: "_s + errorText(std::current_exception()));
    }
}

} // namespace karvo

#include "moc_subscription_bootstrap.cpp"
