#pragma once

// The account ("My") page: the user card, help and support, account management. It loads the
// user and the subscription, publishes them to the account holders and the subscription
// status, and reloads after every payment or redeemed gift card.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "controller/account_sign_out.h"
#include "service/account_records.h"
#include "service/remote_config.h"
#include "ui/pages/profile/account_page_model.h"

class QScrollArea;

namespace karvo {

class ActionRunner;
class Clock;
class CommonScaffold;
class LoadStateView;
class LogoutCard;
class PageLoader;
class PullToRefresh;
class RefreshAction;
class SupportCard;
class UserCard;

// What the page reads from outside, replaceable in tests.
struct ProfileEnvironment
{
    Clock* clock = nullptr; // the system clock when null
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::function<std::optional<RemoteConfig>()> remoteConfig; // the configuration service's when empty
    std::function<bool()> isMobile; // the window's view mode when empty
    std::function<SignOutServices()> signOutServices; // the application's when empty
    std::chrono::milliseconds planDetailTimeout { std::chrono::seconds(30) };
};

class ProfileFragment : public QWidget
{
    Q_OBJECT

public:
    enum class PageState
    {
        loading,
        error,
        empty,
        shown,
    };

    explicit ProfileFragment(ProfileEnvironment environment = {}, QWidget* parent = nullptr);
    ~ProfileFragment() override;

    // The page that exists now, if any (there is one per window).
    static ProfileFragment* profileKey();

    // Reloads at once: the loading state shows, then user and subscription are fetched.
    QCoro::Task<> refresh();
    // `immediate` false is the first load, whose data is shown when it ends.
    QCoro::Task<> fetchData(bool immediate = false);
    void updateSubscriptionStatus();

    QCoro::Task<> navigateToPlanDetail(qint64 planId);
    QCoro::Task<> navigateToResetPage();
    void handleCustomerServiceTap();
    QCoro::Task<> launchConfiguredLink(LinkType type);
    // The sign-out confirmation (not awaited).
    void handleLogout();

    PageState pageState() const;
    const std::optional<UserInfo>& userInfo() const { return _userInfo; }
    const std::optional<SubscribeInfo>& subscribeInfo() const { return _subscribeInfo; }
    const std::optional<QString>& errorMessage() const;
    PageTime pageTime() const;

    UserCard* userCard() const { return _userCard; }
    SupportCard* supportCard() const { return _supportCard; }
    LogoutCard* logoutCard() const { return _logoutCard; }
    // The faces inside the page frame (failure, empty, the cards).
    LoadStateView* stateView() const { return _state; }
    RefreshAction* refreshAction() const { return _refreshAction; }
    QScrollArea* list() const { return _list; }
    PullToRefresh* pullToRefresh() const { return _pull; }

Q_SIGNALS:
    void pageStateChanged(PageState state);

private:
    void build();
    void loadDataIfNeeded();
    void rebuild();
    void handleAction(const UserCardModel& built);
    void handleEntry(SupportEntry entry);
    void openSupportPage(SupportEntry entry, double maxWidth);
    void showServiceError(const QString& message);
    std::optional<RemoteConfig> remoteConfig() const;
    bool isMobile() const;
    QCoro::Task<> runSignOut(QPointer<QWidget> dialog);

    ProfileEnvironment _env;
    std::optional<UserInfo> _userInfo;
    std::optional<SubscribeInfo> _subscribeInfo;
    // The account load; the account state takes its answer even after the page has gone.
    PageLoader* _loader;
    PageState _shownState = PageState::loading;
    // Busy from the confirmed sign-out until it has left for sign-in.
    ActionRunner* _signOut;

    // While loading the whole page is the spinner, without the page frame; otherwise the
    // frame, with `_state` as its body.
    LoadStateView* _frame = nullptr;
    CommonScaffold* _scaffold = nullptr;
    RefreshAction* _refreshAction = nullptr;
    LoadStateView* _state = nullptr;
    QScrollArea* _list = nullptr;
    PullToRefresh* _pull = nullptr;
    UserCard* _userCard = nullptr;
    SupportCard* _supportCard = nullptr;
    LogoutCard* _logoutCard = nullptr;
};

} // namespace karvo
