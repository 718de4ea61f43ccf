#pragma once

// The signed-in account as the whole interface sees it: who is signed in, their subscription,
// and a pulse on every successful sign-in. One instance per process; pages read it and listen.

#include <optional>

#include <QObject>

#include "service/account_records.h"

namespace karvo {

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

    // Sign-out: both holders cleared.
    void clear();

Q_SIGNALS:
    void userInfoChanged();
    void subscribeInfoChanged();
    void loginSucceeded();

private:
    std::optional<UserInfo> _userInfo;
    std::optional<SubscribeInfo> _subscribeInfo;
    bool _loginSuccess = false;
};

inline AccountState& accountState()
{
    return AccountState::instance();
}

} // namespace karvo
