#include "ui/pages/invite/invite_code_page.h"

#include <optional>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/invite/balance_actions.h"
#include "ui/pages/invite/commission_records.h"
#include "ui/pages/invite/invite_balance_card.h"
#include "ui/pages/invite/invite_codes_tab.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/invite/invite_qr_dialog.h"
#include "ui/pages/invite/invite_statistics_card.h"
#include "ui/pages/invite/invite_tab_card.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace karvo {

InviteCodePage::InviteCodePage(Picker* filePicker, QWidget* parent)
    : QWidget(parent)
    , _picker(filePicker ? filePicker : &picker())
    , _loader(new PageLoader(this))
    , _records(new CommissionRecords(this))
    , _balanceActions(new BalanceActions(this, [this] { runDetached(fetchData(), u"invite"_s); }))
    , _saveQr(new ActionRunner(this))
    , _state(new LoadStateView)
{
    setObjectName(u"inviteCodePage"_s);
    auto* content = new QWidget;
    _contentColumn = new QVBoxLayout(content);
    _contentColumn->setContentsMargins(12, 12, 12, 24);
    _contentColumn->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"invitePageList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    attachPullToRefresh(scroll, [this] { return pullToRefresh(); });
    _state->setDataWidget(scroll);
    _state->setOnRetry([this] { runDetached(fetchData(), u"invite"_s); });
    _state->setPlainError();
    _state->setRetryGap(8);
    connect(_balanceActions, &BalanceActions::busyChanged, this, &InviteCodePage::refreshBalanceButtons);
    connect(&accountState(), &AccountState::userInfoChanged, this, &InviteCodePage::showUser);

    // The refresh action rests in place while either load runs; the records count as loading
    // until their tab was first opened and they answered.
    _refresh = new RefreshAction(_loader, [this] {
        runDetached(fetchData(), u"invite"_s);
        if (_records->data())
            runDetached(fetchCommissionRecords(), u"commission"_s);
    });
    _refresh->setFollowsLoading(true);
    _refresh->followLoading(_records->loader());
    _refresh->setBusyFace(RefreshAction::BusyFace::disabled);
    _refresh->button()->setObjectName(u"inviteRefresh"_s);
    _loader->bind(_state, [] { return false; });
    connect(_loader, &PageLoader::changed, this, [this] {
        if (_codesTab)
            _codesTab->setLoading(_loader->isLoading());
    });
    auto* scaffold = new CommonScaffold(QString(), _state, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    onLocaleChanged(this, [this, scaffold] {
        scaffold->setTitle(l10n().inviteCodeManagement());
        rebuildContent();
    });
    runDetached(fetchData(), u"invite"_s);
}

bool InviteCodePage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> InviteCodePage::error() const
{
    return _loader->error();
}

const std::optional<UserInfo>& InviteCodePage::userInfo() const
{
    return accountState().userInfo();
}

bool InviteCodePage::isLoadingRecords() const
{
    return _records->isLoading();
}

const std::optional<CommissionRecordsResponse>& InviteCodePage::commissionData() const
{
    return _records->data();
}

bool InviteCodePage::withdrawBusy() const
{
    return _balanceActions->withdrawBusy();
}

bool InviteCodePage::transferBusy() const
{
    return _balanceActions->transferBusy();
}

IconButton* InviteCodePage::refreshButton() const
{
    return _refresh->button();
}

QCoro::Task<InviteCodeResponse> InviteCodePage::fetchInvites(bool createFirst, bool* created)
{
    if (createFirst) {
        auto create = apiService().createInviteCode();
        co_await std::move(create);
        *created = true;
    }
    auto codes = apiService().fetchInviteCodes();
    InviteCodeResponse invite = co_await std::move(codes);
    auto user = accountState().refreshUserInfo(apiService());
    co_await std::move(user);
    co_return invite;
}

QCoro::Task<> InviteCodePage::fetchData()
{
    co_await _loader->load(fetchInvites(false, nullptr), [this](InviteCodeResponse invite) {
        _inviteData = std::move(invite);
        rebuildContent();
    });
}

QCoro::Task<> InviteCodePage::fetchCommissionRecords()
{
    co_await _records->fetch();
}

QCoro::Task<> InviteCodePage::pullToRefresh()
{
    const auto alive = guard(this);
    co_await fetchData();
    if (alive && _records->data())
        co_await fetchCommissionRecords();
}

void InviteCodePage::setCurrentTab(int index)
{
    _currentTab = index;
    // The tab buttons show the choice too, whoever made it.
    if (_tabCard)
        _tabCard->setCurrent(index);
    // The records load on the first visit of their tab.
    if (index == 1 && !_records->data() && !_records->requested())
        runDetached(fetchCommissionRecords(), u"commission"_s);
}

void InviteCodePage::rebuildContent()
{
    clearLayout(_contentColumn);
    if (!_inviteData)
        return;
    if (const std::optional<UserInfo>& user = userInfo()) {
        _balanceCard = new InviteBalanceCard(
            *user, [this] { runDetached(handleTransferButtonClick(), u"transfer"_s); },
            [this] { runDetached(handleWithdrawButtonClick(), u"withdraw"_s); });
        _contentColumn->addWidget(_balanceCard);
    }
    _contentColumn->addWidget(new InviteStatisticsCard(_inviteData->stat));
    _codesTab = new InviteCodesTab(_inviteData->codes,
        { .create = [this] { runDetached(createInviteCode(), u"create invite code"_s); },
            .copy = [this](const QString& code) { copyInviteCode(code); },
            .showQrCode = [this](const QString& code) { runDetached(showQrCodeDialog(code), u"invite qr"_s); },
            .refresh = [this] { return fetchData(); } });
    _codesTab->setLoading(_loader->isLoading());
    _tabCard = new InviteTabCard(_codesTab, _records->makeTab(), _currentTab, [this](int i) { setCurrentTab(i); });
    _contentColumn->addWidget(_tabCard);
    _contentColumn->addStretch(1);
    refreshBalanceButtons();
}

void InviteCodePage::showUser()
{
    const std::optional<UserInfo>& user = userInfo();
    // New balances show in place; a card that comes or goes takes the page's layout again.
    if (user && _balanceCard)
        _balanceCard->setUser(*user);
    else if (bool(user) != bool(_balanceCard))
        rebuildContent();
}

void InviteCodePage::refreshBalanceButtons()
{
    if (_balanceCard)
        _balanceCard->setBusy(transferBusy(), withdrawBusy());
}

QCoro::Task<> InviteCodePage::createInviteCode()
{
    const AppLocalizations& l = l10n();
    if (!_createThrottle.tryAccept()) {
        showSnackBar(this, l.createInviteCodeBusy());
        co_return;
    }
    const auto alive = guard(this);
    bool created = false;
    const bool loaded = co_await _loader->load(fetchInvites(true, &created), [this](InviteCodeResponse invite) {
        _inviteData = std::move(invite);
        rebuildContent();
    });
    if (!alive)
        co_return;
    // A code made whose list then failed to load was still made.
    if (loaded || created)
        showSnackBar(this, l.createInviteCodeSuccess());
    else
        showSnackBar(this, l.createInviteCodeFailed() + u": "_s + _loader->error().value_or(QString()));
}

void InviteCodePage::copyInviteCode(const QString& code)
{
    const AppLocalizations& l = l10n();
    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    if (!config) {
        showSnackBar(this, l.copyInviteCodeFailed() + u": "_s + l.cannotGetConfigError());
        return;
    }
    const QString text = config->inviteLink.isEmpty()
        ? code
        : generateInviteLink(code, config->inviteLink, selectedServiceBaseUrl().value_or(QString()));
    QGuiApplication::clipboard()->setText(text);
    showSnackBar(this, l.copyInviteCodeSuccess());
}

QCoro::Task<> InviteCodePage::showQrCodeDialog(QString code)
{
    co_await showInviteQrDialog(this, *_picker, _saveQr, std::move(code));
}

QCoro::Task<> InviteCodePage::handleWithdrawButtonClick()
{
    co_await _balanceActions->handleWithdrawButtonClick();
}

QCoro::Task<> InviteCodePage::handleTransferButtonClick()
{
    co_await _balanceActions->handleTransferButtonClick();
}

} // namespace karvo

#include "moc_invite_code_page.cpp"
