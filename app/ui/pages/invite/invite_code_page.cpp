#include "ui/pages/invite/invite_code_page.h"

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/invite/commission_list.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/clear_layout.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/qr_code.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

// The card of the invite page: white (light) or the surface (dark), hairline border.
SurfaceBox* pageCard()
{
    auto* card = new SurfaceBox(&tints::paperCard, 14);
    card->setBorder(&tints::paperOutline);
    return card;
}

QWidget* badge(char32_t icon, int size, ColorRole ink)
{
    auto* circle = new SurfaceBox([ink](const ColorScheme& s) { return withOpacity(ink(s), 0.12); }, (size + 12) / 2.0);
    circle->setFixedSize(size + 12, size + 12);
    auto* layout = new QVBoxLayout(circle);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* glyph = new IconView(icon, size);
    const auto recolour = [glyph, ink] { glyph->setColor(ink(colorScheme())); };
    recolour();
    QObject::connect(&theme(), &Theme::changed, glyph, recolour);
    layout->addWidget(glyph);
    return circle;
}

QWidget* cardHeader(char32_t icon, const QString& title, double px)
{
    return rowOf({ badge(icon, 14, colorRole(&ColorScheme::primary)),
                     new ThemedLabel(title, fontRole(&TextTheme::titleMedium, QFont::Bold, px),
                         colorRole(&ColorScheme::onSurface)) },
        8);
}

// A tinted statistic or balance tile: badge, label, value.
QWidget* tile(
    char32_t icon, const QString& label, const QString& value, QColor ColorScheme::*role, const QString& name = {})
{
    auto* box = new SurfaceBox([role](const ColorScheme& s) { return tinted(s.*role, tints::faintWash); }, 10);
    box->setBorder([role](const ColorScheme& s) { return tinted(s.*role, tints::accentOutline); });
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(badge(icon, 12, colorRole(role)), 0, Qt::AlignVCenter);
    auto* labelText = new ThemedLabel(
        label, fontRole(&TextTheme::bodySmall, QFont::Medium, 11), colorRole(&ColorScheme::onSurfaceVariant));
    labelText->setElided(true);
    auto* valueText = new ThemedLabel(value, fontRole(&TextTheme::titleMedium, QFont::Bold, 15), colorRole(role));
    valueText->setElided(true);
    valueText->setObjectName(name);
    layout->addWidget(columnOf({ labelText, valueText }, 2), 1);
    return box;
}

// A round icon button for a code item.
// A press and release of the primary button on `target` (or on a child that leaves the press
// to it, such as a label) runs `onTap`; buttons inside keep their own presses.
void onTap(QWidget* target, std::function<void()> onTap)
{
    class TapFilter final : public QObject
    {
    public:
        TapFilter(QObject* parent, std::function<void()> onTap)
            : QObject(parent)
            , _onTap(std::move(onTap))
        { }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::MouseButtonPress)
                return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            if (event->type() == QEvent::MouseButtonRelease) {
                const auto* release = static_cast<QMouseEvent*>(event);
                if (release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint()))
                    _onTap();
                return true;
            }
            return false;
        }

    private:
        std::function<void()> _onTap;
    };
    target->setCursor(Qt::PointingHandCursor);
    target->installEventFilter(new TapFilter(target, std::move(onTap)));
}

IconButton* roundAction(
    char32_t icon, const QString& tooltip, QColor ColorScheme::*role, std::function<void()> onPressed)
{
    auto* button = new IconButton(icon, tooltip, std::move(onPressed));
    button->setGlyphSize(16);
    button->setColor(colorScheme().*role);
    QObject::connect(&theme(), &Theme::changed, button, [button, role] { button->setColor(colorScheme().*role); });
    return button;
}

// The submit of a withdraw or transfer dialog: its controls held while the page's submit
// runs; on success the dialog closes and the page shows the new balances, on failure the
// controls come back (the runner has said why).
struct DialogSubmit
{
    QPointer<InviteCodePage> page;
    QPointer<QWidget> content;
    ActionRunner* runner;

    static void holdControls(
        ActionRunner* runner, QWidget* content, QWidget* spinner, QWidget* cancel, QWidget* confirm)
    {
        QObject::connect(runner, &ActionRunner::busyChanged, content, [spinner, cancel, confirm](bool busy) {
            spinner->setVisible(busy);
            cancel->setEnabled(!busy);
            confirm->setEnabled(!busy);
        });
    }

    void start(QCoro::Task<bool> request, QString success, QString failed, QString separator, QString name) const
    {
        runDetached(run(*this, std::move(request), std::move(success), std::move(failed), std::move(separator)),
            std::move(name));
    }

    static QCoro::Task<> run(
        DialogSubmit s, QCoro::Task<bool> request, QString success, QString failed, QString separator)
    {
        auto submit = s.runner->run(std::move(request),
            ActionFailure::worded(
                [failed, separator](const QString& message) { return joinFailure(failed, separator, message); }));
        const std::optional<bool> ok = co_await std::move(submit);
        if (!s.page)
            co_return;
        if (ok.value_or(false)) {
            // Whatever became of the dialog, the page shows the new balances.
            if (s.content)
                popRoute(s.content);
            showSnackBar(s.page, success);
            runDetached(s.page->fetchData(), u"invite"_s);
            co_return;
        }
        if (ok)
            showSnackBar(s.page, failed);
    }
};

} // namespace

InviteCodePage::InviteCodePage(Picker* filePicker, QWidget* parent)
    : QWidget(parent)
    , _picker(filePicker ? filePicker : &picker())
    , _loader(new PageLoader(this))
    , _recordsLoader(new PageLoader(this))
    , _withdrawConfig(new ActionRunner(this))
    , _withdraw(new ActionRunner(this))
    , _transfer(new ActionRunner(this))
    , _withdrawing(new ActionRunner(this))
    , _transferring(new ActionRunner(this))
    , _saveQr(new ActionRunner(this))
    , _state(new LoadStateView)
    , _recordsModel(new CommissionListModel(this))
{
    setObjectName(u"inviteCodePage"_s);
    auto* content = new QWidget;
    _contentColumn = new QVBoxLayout(content);
    _contentColumn->setContentsMargins(12, 12, 12, 24);
    _contentColumn->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    _state->setDataWidget(scroll);
    _state->setOnRetry([this] { runDetached(fetchData(), u"invite"_s); });
    _state->setPlainError();
    _state->setRetryGap(8);
    connect(_withdrawing, &ActionRunner::busyChanged, this, &InviteCodePage::refreshBalanceButtons);
    connect(_transferring, &ActionRunner::busyChanged, this, &InviteCodePage::refreshBalanceButtons);

    // The refresh action rests while either load runs; the records count as loading until
    // their tab was first opened and they answered.
    _refresh = new IconButton(Icons::refresh, QString(), [this] {
        runDetached(fetchData(), u"invite"_s);
        if (_commissionData)
            runDetached(fetchCommissionRecords(), u"commission"_s);
    });
    _refresh->setObjectName(u"inviteRefresh"_s);
    _loader->bind(_state, [] { return false; });
    const auto restRefresh = [this] { _refresh->setEnabled(!_loader->isLoading() && !_recordsLoader->isLoading()); };
    connect(_loader, &PageLoader::changed, this, [this, restRefresh] {
        restRefresh();
        // A reload builds a new button before the load ends; the old one lingers until deleted.
        for (QWidget* create : findChildren<QWidget*>(u"createInviteCode"_s))
            create->setEnabled(!_loader->isLoading());
    });
    connect(_recordsLoader, &PageLoader::changed, this, &InviteCodePage::refreshRecords);
    connect(_recordsLoader, &PageLoader::changed, this, restRefresh);
    restRefresh();
    auto* scaffold = new CommonScaffold(QString(), _state, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    onLocaleChanged(this, [this, scaffold] {
        scaffold->setTitle(l10n().inviteCodeManagement());
        _refresh->setToolTip(l10n().refresh());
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

bool InviteCodePage::isLoadingRecords() const
{
    return _recordsLoader->isLoading();
}

QCoro::Task<InviteCodePage::InviteAndUser> InviteCodePage::fetchInviteAndUser(bool createFirst, bool* created)
{
    if (createFirst) {
        auto create = apiService().createInviteCode();
        co_await std::move(create);
        *created = true;
    }
    auto codes = apiService().fetchInviteCodes();
    InviteCodeResponse invite = co_await std::move(codes);
    auto user = apiService().fetchUserInfo();
    UserInfoResponse info = co_await std::move(user);
    co_return InviteAndUser { std::move(invite), std::move(info.data) };
}

void InviteCodePage::applyInviteAndUser(InviteAndUser both)
{
    _inviteData = std::move(both.invite);
    _userInfo = std::move(both.user);
    rebuildContent();
}

QCoro::Task<> InviteCodePage::fetchData()
{
    co_await _loader->load(
        fetchInviteAndUser(false, nullptr), [this](InviteAndUser both) { applyInviteAndUser(std::move(both)); });
}

QCoro::Task<> InviteCodePage::fetchCommissionRecords()
{
    _recordsRequested = true;
    co_await _recordsLoader->load(apiService().fetchCommissionDetails(), [this](CommissionRecordsResponse records) {
        _commissionData = std::move(records);
        _recordsModel->setRecords(_commissionData->data);
    });
}

void InviteCodePage::setCurrentTab(int index)
{
    _currentTab = index;
    // The tab buttons show the choice too, whoever made it.
    if (_tabs)
        rebuildContent();
    // The records load on the first visit of their tab.
    if (index == 1 && !_commissionData && !_recordsRequested)
        runDetached(fetchCommissionRecords(), u"commission"_s);
}

void InviteCodePage::rebuildContent()
{
    clearLayout(_contentColumn);
    _transferButton = nullptr;
    _withdrawButton = nullptr;
    _tabs = nullptr;
    _recordsState = nullptr;
    if (!_inviteData)
        return;
    if (_userInfo)
        _contentColumn->addWidget(buildBalanceCard());
    _contentColumn->addWidget(buildStatisticsCard());
    _contentColumn->addWidget(buildTabCard());
    _contentColumn->addStretch(1);
    refreshBalanceButtons();
    refreshRecords();
}

bool InviteCodePage::withdrawBusy() const
{
    return _withdrawing->isBusy();
}

bool InviteCodePage::transferBusy() const
{
    return _transferring->isBusy();
}

void InviteCodePage::refreshBalanceButtons()
{
    const bool hasCommission = _userInfo && _userInfo->commissionBalance != 0;
    if (_transferButton) {
        _transferButton->setBusy(transferBusy());
        if (!transferBusy())
            _transferButton->setEnabled(hasCommission);
    }
    if (_withdrawButton) {
        _withdrawButton->setBusy(withdrawBusy());
        if (!withdrawBusy())
            _withdrawButton->setEnabled(hasCommission);
    }
}

QWidget* InviteCodePage::buildBalanceCard()
{
    const AppLocalizations& l = l10n();
    auto* card = pageCard();
    card->setObjectName(u"balanceCard"_s);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(cardHeader(Icons::accountBalance, l.accountInfo(), 16));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(tile(Icons::accountBalanceWallet, l.balance(), formatMoney(_userInfo->balance),
                         &ColorScheme::primary, u"balance"_s),
        1);
    tiles->addWidget(tile(Icons::monetizationOn, l.commissionBalance(), formatMoney(_userInfo->commissionBalance),
                         &ColorScheme::secondary, u"commissionBalance"_s),
        1);
    column->addLayout(tiles);
    _transferButton = new BusyButton(
        l.transfer(), u"outlined"_s, [this] { runDetached(handleTransferButtonClick(), u"transfer"_s); },
        Icons::swapHoriz);
    _transferButton->setObjectName(u"transferButton"_s);
    _withdrawButton = new BusyButton(
        l.withdraw(), u"filled"_s, [this] { runDetached(handleWithdrawButtonClick(), u"withdraw"_s); },
        Icons::accountBalanceWallet);
    _withdrawButton->setObjectName(u"withdrawButton"_s);
    for (BusyButton* button : { _transferButton, _withdrawButton }) {
        button->setSpinnerSize(14);
        button->setMinimumHeight(40);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(_transferButton, 1);
    buttons->addWidget(_withdrawButton, 1);
    column->addLayout(buttons);
    return card;
}

QWidget* InviteCodePage::buildStatisticsCard()
{
    const AppLocalizations& l = l10n();
    const QList<qint64>& stat = _inviteData->stat;
    // A short list shows a dash where a figure is missing, never a figure from elsewhere.
    const auto money = [&stat](int position) {
        const auto value = statAt(stat, position);
        return value ? formatMoney(*value) : u"—"_s;
    };
    const auto count = statAt(stat, 0);
    const auto rate = statAt(stat, 3);
    auto* card = pageCard();
    card->setObjectName(u"statisticsCard"_s);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(cardHeader(Icons::analytics, l.inviteStatistics(), 15));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    grid->addWidget(tile(Icons::group, l.inviteCount(), count ? QString::number(*count) : u"—"_s, &ColorScheme::primary,
                        u"inviteCount"_s),
        0, 0);
    grid->addWidget(tile(Icons::percent, l.commissionRate(), rate ? QString::number(*rate) + u"%"_s : u"—"_s,
                        &ColorScheme::secondary, u"commissionRate"_s),
        0, 1);
    grid->addWidget(
        tile(Icons::accountBalance, l.totalCommission(), money(1), &ColorScheme::tertiary, u"totalCommission"_s), 1, 0);
    grid->addWidget(
        tile(Icons::pending, l.pendingCommission(), money(2), &ColorScheme::error, u"pendingCommission"_s), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return card;
}

QWidget* InviteCodePage::buildTabCard()
{
    const AppLocalizations& l = l10n();
    auto* card = pageCard();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(0);
    const std::pair<QString, char32_t> tabs[2]
        = { { l.inviteCodeList(), Icons::confirmationNumber }, { l.commissionRecords(), Icons::receipt } };
    QList<QPushButton*> buttons;
    for (int i = 0; i < 2; ++i) {
        auto* button = makeButton(
            tabs[i].first, u"text"_s, [this, i] { setCurrentTab(i); }, tabs[i].second);
        button->setObjectName(i == 0 ? u"codesTab"_s : u"recordsTab"_s);
        button->setCheckable(true);
        button->setChecked(i == _currentTab);
        button->setMinimumHeight(44);
        QFont font = textTheme().labelLarge;
        font.setWeight(i == _currentTab ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
        buttons.append(button);
        bar->addWidget(button, 1);
    }
    column->addLayout(bar);
    // The underline of the chosen tab.
    auto* underline = new QWidget;
    underline->setFixedHeight(3);
    auto* underlineRow = new QHBoxLayout(underline);
    underlineRow->setContentsMargins(8, 0, 8, 0);
    underlineRow->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* segment
            = new SurfaceBox(i == _currentTab ? colorRole(&ColorScheme::primary) : fixedColor(Qt::transparent), 1.5);
        underlineRow->addWidget(segment, 1);
    }
    column->addWidget(underline);
    auto* divider = new SurfaceBox(colorRole(&ColorScheme::outlineVariant, 0.3), 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    _tabs = new QStackedWidget;
    _tabs->setFixedHeight(380);
    _tabs->addWidget(buildCodeTab());
    _tabs->addWidget(buildRecordsTab());
    _tabs->setCurrentIndex(_currentTab);
    column->addWidget(_tabs);
    return card;
}

QWidget* InviteCodePage::buildCodeTab()
{
    const AppLocalizations& l = l10n();
    const QList<InviteCode>& codes = _inviteData->codes;
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(badge(Icons::link, 12, colorRole(&ColorScheme::primary)));
    header->addWidget(new ThemedLabel(l.inviteCodeList() + u" ("_s + QString::number(codes.size()) + u")"_s,
        fontRole(&TextTheme::bodyMedium, QFont::DemiBold, 13), colorRole(&ColorScheme::onSurface)));
    header->addStretch(1);
    if (codes.size() < 10) {
        auto* create = makeButton(
            l.createInviteCode(), u"filled"_s, [this] { runDetached(createInviteCode(), u"create invite code"_s); },
            Icons::add);
        create->setObjectName(u"createInviteCode"_s);
        create->setProperty("compact", true);
        create->setEnabled(!_loader->isLoading());
        header->addWidget(create);
    }
    column->addLayout(header);
    if (codes.isEmpty()) {
        // A round badge with the glyph and the text, centred.
        auto* text = new ThemedLabel(
            l.noInviteCode(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant));
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(u"noInviteCode"_s);
        auto* empty = new QWidget;
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(
            badge(Icons::confirmationNumberNone, 36, colorRole(&ColorScheme::onSurfaceVariant)), 0, Qt::AlignHCenter);
        emptyColumn->addSpacing(8);
        emptyColumn->addWidget(text);
        emptyColumn->addStretch(1);
        column->addWidget(empty, 1);
        return tab;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const InviteCode& code : codes) {
        auto* item = new SurfaceBox(colorRole(&ColorScheme::surfaceContainerLow), 10);
        item->setBorder(colorRole(&ColorScheme::outlineVariant, 0.6));
        item->setObjectName(u"code_"_s + code.code);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(10, 8, 8, 8);
        row->setSpacing(8);
        row->addWidget(badge(Icons::link, 14, colorRole(&ColorScheme::primary)));
        auto* codeText = new ThemedLabel(
            code.code,
            [](const TextTheme&) {
                QFont font = theme().codeFont(13);
                font.setWeight(QFont::DemiBold);
                font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
                return font;
            },
            colorRole(&ColorScheme::onSurface));
        auto* date = new ThemedLabel(formatDateTime(code.createdAt), fontRole(&TextTheme::bodySmall, std::nullopt, 9),
            colorRole(&ColorScheme::onSurfaceVariant));
        auto* clock = new IconView(Icons::schedule, 9);
        clock->setColor(colorScheme().onSurfaceVariant);
        row->addWidget(columnOf({ codeText, rowOf({ clock, date }, 3) }, 2), 1);
        const QString value = code.code;
        row->addWidget(roundAction(Icons::qrCode, l.qrcode(), &ColorScheme::secondary,
            [this, value] { runDetached(showQrCodeDialog(value), u"invite qr"_s); }));
        row->addWidget(
            roundAction(Icons::contentCopy, l.copy(), &ColorScheme::primary, [this, value] { copyInviteCode(value); }));
        // The whole item copies, as its copy button does: the code is what one takes from here.
        onTap(item, [this, value] { copyInviteCode(value); });
        item->setToolTip(l.copy());
        rows->addWidget(item);
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setAccessibleName(l.inviteCodeList());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return tab;
}

QWidget* InviteCodePage::buildRecordsTab()
{
    auto* list = new CommissionListView;
    list->setAccessibleName(l10n().commissionRecords());
    list->setModel(_recordsModel);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new ThemedLabel(
        QString(), fontRole(&TextTheme::bodyMedium, QFont::DemiBold, 13), colorRole(&ColorScheme::onSurface));
    header->setObjectName(u"recordsHeader"_s);
    column->addWidget(rowOf({ badge(Icons::receiptLong, 12, colorRole(&ColorScheme::secondary)), header }, 7));
    column->addWidget(list, 1);
    _recordsState = new LoadStateView(body);
    _recordsState->setOnRetry([this] { runDetached(fetchCommissionRecords(), u"commission"_s); });
    _recordsState->setEmpty(l10n().noCommissionRecords(), Icons::receipt);
    _recordsLoader->bind(_recordsState, [this] { return !_commissionData || _commissionData->data.isEmpty(); });
    return _recordsState;
}

void InviteCodePage::refreshRecords()
{
    if (!_recordsState)
        return;
    _recordsLoader->sync();
    if (auto* header = _recordsState->findChild<ThemedLabel*>(u"recordsHeader"_s))
        header->setText(l10n().commissionRecords() + u" ("_s
            + QString::number(_commissionData ? _commissionData->data.size() : 0) + u")"_s);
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
    const bool loaded = co_await _loader->load(
        fetchInviteAndUser(true, &created), [this](InviteAndUser both) { applyInviteAndUser(std::move(both)); });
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
    const AppLocalizations& l = l10n();
    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    const QString link = generateInviteLink(
        code, config ? std::optional(config->inviteLink) : std::nullopt, selectedServiceBaseUrl().value_or(QString()));
    const bool dark = theme().isDark();

    // The picture: a 232-point box with the code, saved at three times its size.
    auto* frame = new SurfaceBox(
        [dark](const ColorScheme& s) { return dark ? s.surfaceContainerHighest : fixedColors::white; }, 12);
    frame->setBorder(colorRole(&ColorScheme::outline, 0.2));
    frame->setFixedSize(232, 232);
    frame->setObjectName(u"inviteQrFrame"_s);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(16, 16, 16, 16);
    auto* qr = new QrCodeView(link);
    qr->setObjectName(u"inviteQr"_s);
    qr->setColors(dark ? fixedColors::white : fixedColors::black,
        dark ? colorScheme().surfaceContainerHighest : fixedColors::white);
    frameLayout->addWidget(qr);
    auto* hint = new ThemedLabel(
        l.scanQrCodeOrSaveImage(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    auto* content = new QWidget;
    content->setFixedWidth(300);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    column->addWidget(hint);

    auto* cancel = makeButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* save = makeButton(l.save(), u"filled"_s, {}, Icons::save);
    save->setObjectName(u"saveQr"_s);
    save->setEnabled(qr->isValid());
    auto* dialog = new CommonDialog(l.qrcode(), content, { cancel, save });
    dialog->setObjectName(u"inviteQrDialog"_s);
    // The dialog stays while the picture is saved, and closes before the outcome is told.
    QObject::connect(save, &QPushButton::clicked, content, [this, frame, content, save, code] {
        save->setEnabled(false);
        runDetached(saveQrPicture(frame, content, code), u"invite qr save"_s);
    });
    auto shown = showDialog(this, dialog);
    co_await std::move(shown);
}

QCoro::Task<> InviteCodePage::saveQrPicture(QPointer<QWidget> frame, QPointer<QWidget> dialog, QString code)
{
    const auto alive = guard(this);
    QByteArray png;
    if (frame) {
        QImage image(frame->size() * 3, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(3.0);
        image.fill(Qt::transparent);
        frame->render(&image);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (png.isEmpty() || !dialog)
        co_return;
    const AppLocalizations& l = l10n();
    auto error = std::make_shared<QString>();
    auto saving = _saveQr->run(_picker->saveFile(inviteQrFileName(code), png),
        ActionFailure::inPlace(
            [](const QString& message) { return message; }, [error](const QString& text) { *error = text; }));
    const std::optional<std::optional<QString>> path = co_await std::move(saving);
    if (!alive || !dialog)
        co_return;
    popRoute(dialog);
    if (!path) {
        showSnackBar(this, l.save() + l.qrSaveFailedSuffix() + u": "_s + *error);
        co_return;
    }
    // A cancelled save dialog reads as a failure.
    showSnackBar(this, l.save() + (*path ? l.qrSaveSucceededSuffix() : l.qrSaveFailedSuffix()));
}

// ---- withdraw and transfer ------------------------------------------------------------------

QCoro::Task<> InviteCodePage::handleWithdrawButtonClick()
{
    if (_withdrawThrottle.remaining()) {
        showSnackBar(this, l10n().operationTooFrequent(), std::nullopt, 1000ms);
        co_return;
    }
    if (withdrawBusy())
        co_return;
    _withdrawThrottle.markNow();
    const ActionRunner::Hold withdrawing = _withdrawing->hold();
    co_await showWithdrawDialog();
}

QCoro::Task<> InviteCodePage::showWithdrawDialog()
{
    const AppLocalizations& l = l10n();
    const auto alive = guard(this);
    auto config = _withdrawConfig->run(
        apiService().fetchWithdrawMethods(), ActionFailure::prefixed([] { return l10n().getWithdrawConfigFailed(); }));
    const std::optional<QStringList> offered = co_await std::move(config);
    if (!alive || !offered)
        co_return;
    const QStringList methods = *offered;
    if (methods.isEmpty()) {
        showSnackBar(this, l.disableWithdraw());
        co_return;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ThemedLabel(
        l.currentCommissionBalance() + u":"_s + formatMoney(_userInfo ? _userInfo->commissionBalance : 0),
        fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface)));
    auto* methodLabel = new ThemedLabel(
        l.collectionMethod(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    auto* methodBox = new QComboBox;
    methodBox->setObjectName(u"withdrawMethod"_s);
    methodBox->addItems(methods);
    methodBox->setMinimumHeight(40);
    column->addWidget(columnOf({ methodLabel, methodBox }, 4));
    auto* account = new TextField;
    account->setObjectName(u"withdrawAccount"_s);
    account->setLabel(l.collectionAccount());
    auto accountError = std::make_shared<std::optional<QString>>();
    account->setValidator([accountError](const QString&) { return *accountError; });
    column->addWidget(account);
    auto* spinner = new CircularProgressIndicator(24, 2.5);
    spinner->hide();
    column->addWidget(spinner, 0, Qt::AlignHCenter);

    auto* cancel = new BusyButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* confirm = new BusyButton(l.confirmWithdraw(), u"filled"_s, {});
    confirm->setObjectName(u"confirmWithdraw"_s);
    auto* dialog = new CommonDialog(l.withdraw(), content, { cancel, confirm });
    dialog->setContentMaxWidth(320);
    dialog->setObjectName(u"withdrawDialog"_s);
    const auto clearError = [accountError, account] {
        if (*accountError) {
            accountError->reset();
            account->validate();
        }
    };
    QObject::connect(methodBox, &QComboBox::currentIndexChanged, content, clearError);
    QObject::connect(account, &TextField::textEdited, content, clearError);

    // One submit at a time; the dialog cannot be dismissed while it runs (Cancel is disabled,
    // and the dialog is opened without a dismissing scrim).
    DialogSubmit::holdControls(_withdraw, content, spinner, cancel, confirm);
    QPointer<InviteCodePage> page(this);
    QObject::connect(
        confirm, &QPushButton::clicked, content, [page, content, account, methodBox, accountError, runner = _withdraw] {
            if (!page || runner->isBusy())
                return;
            const QString text = account->text().trimmed();
            if (text.isEmpty()) {
                *accountError = l10n().pleaseInputCollectionAccount();
                account->validate();
                return;
            }
            const QString method = methodBox->currentText();
            DialogSubmit { page, content, runner }.start(apiService().submitWithdraw(text, method),
                l10n().withdrawSubmit(), l10n().withdrawFailed(), u": "_s, u"withdraw"_s);
        });
    auto shown = showDialog(this, dialog, ModalRoute::Options { .dismissible = false });
    co_await std::move(shown);
}

QCoro::Task<> InviteCodePage::handleTransferButtonClick()
{
    if (_transferThrottle.remaining()) {
        showSnackBar(this, l10n().operationTooFrequent(), std::nullopt, 1000ms);
        co_return;
    }
    if (transferBusy())
        co_return;
    _transferThrottle.markNow();
    const ActionRunner::Hold transferring = _transferring->hold();
    co_await showTransferDialog();
}

QCoro::Task<> InviteCodePage::showTransferDialog()
{
    const AppLocalizations& l = l10n();
    const qint64 balance = _userInfo ? _userInfo->commissionBalance : 0;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ThemedLabel(l.currentCommissionBalance() + u":"_s + formatMoney(balance),
        fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface)));
    auto* amount = new TextField;
    amount->setObjectName(u"transferAmount"_s);
    amount->setLabel(l.amountToTransfer() + u" ("_s + ApiService::currencySymbol() + u")"_s);
    column->addWidget(amount);
    auto* spinner = new CircularProgressIndicator(24, 2.5);
    spinner->hide();
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* cancel = new BusyButton(l.cancel(), u"text"_s, [content] { popRoute(content); });
    auto* confirm = new BusyButton(l.confirmTransfer(), u"filled"_s, {});
    confirm->setObjectName(u"confirmTransfer"_s);
    auto* dialog = new CommonDialog(l.transferToBalance(), content, { cancel, confirm });
    dialog->setContentMaxWidth(320);
    dialog->setObjectName(u"transferDialog"_s);

    DialogSubmit::holdControls(_transfer, content, spinner, cancel, confirm);
    QPointer<InviteCodePage> page(this);
    QObject::connect(confirm, &QPushButton::clicked, content, [page, content, amount, balance, runner = _transfer] {
        if (!page || runner->isBusy())
            return;
        const AppLocalizations& l = l10n();
        const TransferAmount checked = checkTransferAmount(amount->text(), balance);
        if (checked.check == TransferCheck::notAnAmount) {
            showSnackBar(content, l.pleaseInputAmount());
            return;
        }
        if (checked.check == TransferCheck::aboveBalance) {
            showSnackBar(content, l.amountMoreThanBalance());
            return;
        }
        const qint64 cents = checked.cents;
        DialogSubmit { page, content, runner }.start(
            apiService().transferCommission(cents), l.transferSuccess(), l.transferFailed(), u": "_s, u"transfer"_s);
    });
    auto shown = showDialog(this, dialog, ModalRoute::Options { .dismissible = false });
    co_await std::move(shown);
}

} // namespace karvo

#include "moc_invite_code_page.cpp"
