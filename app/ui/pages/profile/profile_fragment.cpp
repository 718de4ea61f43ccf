#include "ui/pages/profile/profile_fragment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/error.h"
#include "common/future_ext.h"
#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/subscription_status.h"
#include "ui/common/links.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/pages/profile/profile_style.h"
#include "ui/pages/profile/support_card.h"
#include "ui/pages/profile/user_card.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr double supportSheetWidth = 450;
constexpr double toolsSheetWidth = 350;

QPointer<ProfileFragment>& liveProfilePage()
{
    static QPointer<ProfileFragment> page;
    return page;
}

// A page with one refresh action that spins while its refresh runs. The page reports its own
// failures, so the action only waits for it; one refresh runs at a time.
class RefreshablePage : public QWidget
{
public:
    RefreshablePage(const QString& title, SupportPage page)
        : _refresh(std::move(page.refresh))
        , _loader(new PageLoader(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* action = new RefreshAction(_loader, [this] {
            if (_refresh)
                runDetached(_loader->refresh(_refresh, 0ms), u"refresh"_s);
        });
        action->setSpinnerRole(&ColorScheme::primary);
        // The spinner stands where the button was.
        action->setFixedSize(40, 40);
        // The spinner says what it stands for too.
        onLocaleChanged(action, [action] { action->setToolTip(l10n().refresh()); });
        layout->addWidget(new CommonScaffold(title, page.page, { action }));
    }

private:
    std::function<QCoro::Task<>()> _refresh;
    PageLoader* _loader;
};

} // namespace

ProfileFragment::ProfileFragment(ProfileEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , _env(std::move(environment))
    , _loader(new PageLoader(this))
    , _signOut(new ActionRunner(this))
{
    liveProfilePage() = this;
    connect(_loader, &PageLoader::changed, this, &ProfileFragment::rebuild);
    build();
    rebuild();
    loadDataIfNeeded();
    // A payment or a redeemed gift card anywhere changes the account: reload while the page lives.
    connect(&accountState(), &AccountState::paymentSucceeded, this, [this] { runDetached(refresh(), u"refresh"_s); });
    connect(&windowMetrics(), &WindowMetrics::viewModeChanged, this, [this] { rebuild(); });
}

ProfileFragment::~ProfileFragment()
{
    if (liveProfilePage() == this)
        liveProfilePage() = nullptr;
}

ProfileFragment* ProfileFragment::profileKey()
{
    return liveProfilePage();
}

void ProfileFragment::build()
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);

    _list = new QScrollArea;
    _list->setWidgetResizable(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16 - 4, 8, 16 - 4, 16);
    auto* cards = new QWidget(content);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _userCard = new UserCard(cards);
    _userCard->setOnAction([this](AccountAction) { handleAction(_userCard->model()); });
    _supportCard = new SupportCard(cards);
    _supportCard->setOnEntry([this](SupportEntry entry) { handleEntry(entry); });
    GiftCardBox* gifts = _supportCard->giftCardBox();
    gifts->setConfigSource([this] { return remoteConfig(); });
    gifts->setOnRefreshPage([this] { runDetached(refresh(), u"refresh"_s); });
    gifts->setOnRedeemed([] { accountState().notifyPaymentSuccess(); });
    _logoutCard = new LogoutCard([this] { handleLogout(); }, cards);
    column->addWidget(_userCard);
    column->addWidget(_supportCard);
    column->addWidget(_logoutCard);
    column->addStretch(1);
    centre->addWidget(cards, 1);
    _list->setWidget(content);
    _list->viewport()->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
    // Pulling the cards down at their top reloads like the refresh action does.
    _pull = attachPullToRefresh(_list, [this] { return fetchData(true); });

    _state = new LoadStateView(_list);
    _state->setErrorIcon(0);
    _state->setErrorTitleShown(false);
    _state->setOnRetry([this] { runDetached(fetchData(true), u"fetchData"_s); });
    _loader->bind(_state, [this] { return !_userInfo || !_subscribeInfo; });

    // The action starts a load of its own each press: this page lets loads overlap, and the
    // newest one wins.
    _refreshAction = new RefreshAction(_loader, [this] { runDetached(fetchData(true), u"fetchData"_s); });
    _refreshAction->button()->setObjectName(u"profileRefresh"_s);
    _scaffold = new CommonScaffold(QString(), _state, { _refreshAction });
    _frame = new LoadStateView(_scaffold, this);
    frame->addWidget(_frame);

    onLocaleChanged(this, [this] {
        _scaffold->setTitle(l10n().my());
        _refreshAction->button()->setAccessibleName(l10n().refresh());
        _state->setEmpty(l10n().noMessage());
        rebuild();
    });
}

std::optional<RemoteConfig> ProfileFragment::remoteConfig() const
{
    return _env.remoteConfig ? _env.remoteConfig() : ConfigService::remoteConfig();
}

bool ProfileFragment::isMobile() const
{
    return _env.isMobile ? _env.isMobile() : windowMetrics().isMobile();
}

const std::optional<QString>& ProfileFragment::errorMessage() const
{
    return _loader->error();
}

PageTime ProfileFragment::pageTime() const
{
    const Clock& clock = _env.clock ? *_env.clock : Clock::system();
    return { clock.nowMs(), _env.zone };
}

ProfileFragment::PageState ProfileFragment::pageState() const
{
    if (_loader->isLoading())
        return PageState::loading;
    if (_loader->error())
        return PageState::error;
    if (!_userInfo || !_subscribeInfo)
        return PageState::empty;
    return PageState::shown;
}

void ProfileFragment::loadDataIfNeeded()
{
    const AccountState& account = accountState();
    if (account.userInfo() && account.subscribeInfo()) {
        // Someone already loaded the account: show it without a request.
        _userInfo = account.userInfo();
        _subscribeInfo = account.subscribeInfo();
        _loader->loaded();
        QMetaObject::invokeMethod(
            this, [this] { updateSubscriptionStatus(); }, Qt::QueuedConnection);
        return;
    }
    runDetached(fetchData(false), u"fetchData"_s);
}

QCoro::Task<> ProfileFragment::refresh()
{
    co_await fetchData(true);
}

QCoro::Task<> ProfileFragment::fetchData(bool immediate)
{
    Q_UNUSED(immediate); // the page is built before its first load, so both start the same way
    const auto alive = guard(this);
    auto loading = _loader->load(accountState().refresh(apiService()), [this](Account account) {
        _userInfo = std::move(account.userInfo);
        _subscribeInfo = std::move(account.subscribeInfo);
    });
    const bool applied = co_await std::move(loading);
    if (applied && alive)
        updateSubscriptionStatus();
}

void ProfileFragment::updateSubscriptionStatus()
{
    if (!_subscribeInfo)
        return;
    accountState().setSubscriptionStatus(subscriptionStatusOf(*_subscribeInfo, pageTime().nowMs / 1000));
}

void ProfileFragment::rebuild()
{
    const PageState state = pageState();
    _frame->show(state == PageState::loading ? LoadState::loading : LoadState::data);
    if (state == PageState::shown) {
        _userCard->setModel(userCardModel(_userInfo, _subscribeInfo, pageTime()));
        _supportCard->setEntries(supportEntries(remoteConfig(), isMobile()),
            _userInfo ? std::optional(_userInfo->commissionBalance) : std::nullopt);
    }
    if (state != _shownState) {
        _shownState = state;
        Q_EMIT pageStateChanged(state);
    }
}

// ---- the action button -----------------------------------------------------------------

void ProfileFragment::handleAction(const UserCardModel& built)
{
    // Plan, expiry and days as the card showed them; reset eligibility as it is now.
    if (!hasPlan(built.planId)) {
        if (appController().isAttach())
            appController().toPage(PageLabel::plans);
        return;
    }
    if (built.expiringSoon || built.expired) {
        runDetached(navigateToPlanDetail(*built.planId), u"navigateToPlanDetail"_s);
        return;
    }
    if (shouldShowResetButton(_subscribeInfo, pageTime())) {
        runDetached(navigateToResetPage(), u"navigateToResetPage"_s);
        return;
    }
    if (_subscribeInfo && _subscribeInfo->expiredAt && built.daysLeft > 5)
        runDetached(navigateToPlanDetail(*built.planId), u"navigateToPlanDetail"_s);
}

QCoro::Task<> ProfileFragment::navigateToResetPage()
{
    if (!_subscribeInfo || _subscribeInfo->plan.id == 0)
        co_return;
    co_await navigateToPlanDetail(_subscribeInfo->plan.id);
}

QCoro::Task<> ProfileFragment::navigateToPlanDetail(qint64 planId)
{
    PlanDetailFetch fetch;
    fetch.clock = _env.clock;
    fetch.timeout = _env.planDetailTimeout;
    co_await openPlanDetail(this, planId, std::nullopt, fetch);
}

// ---- the support card ------------------------------------------------------------------

void ProfileFragment::handleEntry(SupportEntry entry)
{
    switch (entry) {
    case SupportEntry::customerService:
        handleCustomerServiceTap();
        return;
    case SupportEntry::website:
        runDetached(launchConfiguredLink(LinkType::website), u"launchUrl"_s);
        return;
    case SupportEntry::group:
        runDetached(launchConfiguredLink(LinkType::group), u"launchUrl"_s);
        return;
    case SupportEntry::tools:
        openSupportPage(entry, toolsSheetWidth);
        return;
    case SupportEntry::giftCards:
        return;
    default:
        openSupportPage(entry, supportSheetWidth);
        return;
    }
}

void ProfileFragment::openSupportPage(SupportEntry entry, double maxWidth)
{
    const QString title = _supportCard->row(entry) ? _supportCard->row(entry)->text() : QString();
    auto builder = [entry, title](SheetType) -> QWidget* {
        std::optional<SupportPage> page = destinations().open(nullptr, SupportPageDestination { entry });
        if (!page)
            return new CommonScaffold(title, placeholderBody());
        // A page that can refresh says so by bringing its refresh.
        if (page->refresh)
            return new RefreshablePage(title, std::move(*page));
        return page->page;
    };
    ExtendProps props;
    props.maxWidth = maxWidth;
    props.blur = true;
    props.forceFull = false;
    runDetached(showExtend(this, builder, props), u"showExtend"_s);
}

void ProfileFragment::showServiceError(const QString& message)
{
    showSnackBar(this, message);
}

void ProfileFragment::handleCustomerServiceTap()
{
    const std::optional<RemoteConfig> config = remoteConfig();
    const ChatChoice choice = chooseChat(config ? config->crisp : QString());
    switch (choice.kind) {
    case ChatChoice::Kind::notConfigured:
        showServiceError(l10n().noFoundSubscription());
        return;
    case ChatChoice::Kind::chatwootFormatError:
        showServiceError(l10n().chatwootConfigFormatError());
        return;
    case ChatChoice::Kind::salesmartlyFormatError:
        showServiceError(l10n().salesmartlyConfigFormatError());
        return;
    default:
        break;
    }
    // Shared, so that every copy of the builder holds the same request.
    const auto request
        = std::make_shared<const ChatPageDestination>(ChatPageDestination { choice, _userInfo, _subscribeInfo });
    auto builder = [request](SheetType) -> QWidget* {
        const QString title = l10n().onlineCustomerService();
        QWidget* chat = destinations().open(nullptr, *request);
        auto* scaffold = new CommonScaffold(title, chat ? chat : placeholderBody());
        return scaffold;
    };
    ExtendProps props;
    props.maxWidth = supportSheetWidth;
    runDetached(showExtend(this, builder, props), u"showCustomerServicePage"_s);
}

QCoro::Task<> ProfileFragment::launchConfiguredLink(LinkType type)
{
    const ConfiguredLink link = configuredLink(remoteConfig(), type);
    if (!link.message.isEmpty()) {
        showSnackBar(this, link.message);
        co_return;
    }
    // Only web addresses are opened; a refusal or a failure says "Unable to open link".
    openExternalLink(this, link.address, LinkPolicy::web);
}

// ---- sign-out --------------------------------------------------------------------------

void ProfileFragment::handleLogout()
{
    auto* message = new QLabel(l10n().logoutConfirm());
    message->setWordWrap(true);
    message->setFont(textTheme().bodyMedium);
    setTextColor(message, colorScheme().onSurfaceVariant);
    auto* cancel = makeButton(l10n().cancel(), u"text"_s);
    auto* confirm = makeButton(l10n().confirmLogout(), u"error"_s);
    confirm->setObjectName(u"confirmLogout"_s);
    auto* dialog = new CommonDialog(l10n().logout(), message, { cancel, confirm });
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { popRoute(dialog); });
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, confirm] {
        confirm->setEnabled(false);
        runDetached(runSignOut(dialog), u"signOut"_s);
    });
    runDetached(showDialog(this, dialog), u"logoutDialog"_s);
}

QCoro::Task<> ProfileFragment::runSignOut(QPointer<QWidget> dialog)
{
    if (_signOut->isBusy())
        co_return;
    ActionRunner::Hold busy = _signOut->hold();
    SignOutServices services = _env.signOutServices ? _env.signOutServices() : SignOutServices::live();
    auto signingOut = signOut(std::move(services));
    co_await std::move(signingOut);
    if (dialog)
        popRoute(dialog);
    busy.release();
    // The account is gone whatever step failed (each failure is logged): leave for sign-in.
    destinations().open(this, SignInDestination {});
}

} // namespace karvo

#include "moc_profile_fragment.cpp"
