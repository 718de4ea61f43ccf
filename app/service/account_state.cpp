#include "service/account_state.h"

#include <memory>

#include "common/process_services.h"
#include "service/api_service.h"

namespace karvo {

AccountState& AccountState::instance()
{
    static AccountState* const state = ProcessServices::keep(std::make_unique<AccountState>());
    return *state;
}

void AccountState::setUserInfo(std::optional<UserInfo> info)
{
    if (info == _userInfo)
        return;
    _userInfo = std::move(info);
    Q_EMIT userInfoChanged();
}

void AccountState::setSubscribeInfo(std::optional<SubscribeInfo> info)
{
    if (info == _subscribeInfo)
        return;
    _subscribeInfo = std::move(info);
    Q_EMIT subscribeInfoChanged();
}

void AccountState::notifyLoginSuccess()
{
    _loginSuccess = !_loginSuccess;
    Q_EMIT loginSucceeded();
}

void AccountState::notifyPaymentSuccess()
{
    _paymentSuccess = !_paymentSuccess;
    Q_EMIT paymentSucceeded();
}

void AccountState::setSubscriptionStatus(SubscriptionStatus status)
{
    if (status == _subscriptionStatus)
        return;
    _subscriptionStatus = std::move(status);
    Q_EMIT subscriptionStatusChanged();
}

void AccountState::clear()
{
    clearUserInfo();
    clearSubscribeInfo();
}

QCoro::Task<Account> AccountState::refresh(ApiService& api)
{
    const quint64 mine = ++_refreshes;
    const quint64 mineUser = ++_userRefreshes;
    auto userRequest = api.fetchUserInfo();
    const UserInfoResponse user = co_await std::move(userRequest);
    auto subscriptionRequest = api.fetchSubscribeInfo();
    const SubscribeResponse subscription = co_await std::move(subscriptionRequest);
    if (_refreshes == mine) {
        if (_userRefreshes == mineUser)
            setUserInfo(user.data);
        setSubscribeInfo(subscription.data);
    }
    co_return Account { user.data, subscription.data };
}

QCoro::Task<UserInfo> AccountState::refreshUserInfo(ApiService& api)
{
    const quint64 mine = ++_userRefreshes;
    auto request = api.fetchUserInfo();
    const UserInfoResponse user = co_await std::move(request);
    if (_userRefreshes == mine)
        setUserInfo(user.data);
    co_return user.data;
}

QCoro::Task<> AccountState::reloadSubscription(ApiService& api)
{
    const quint64 mine = ++_refreshes;
    try {
        auto task = api.fetchSubscribeInfo();
        const SubscribeResponse response = co_await std::move(task);
        if (_refreshes == mine)
            setSubscribeInfo(response.data);
    } catch (...) {
        if (_refreshes == mine)
            clearSubscribeInfo();
        throw;
    }
}

QCoro::Task<> reloadSubscribeInfo()
{
    return accountState().reloadSubscription(apiService());
}

} // namespace karvo

#include "moc_account_state.cpp"
