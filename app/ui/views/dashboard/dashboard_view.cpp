#include "ui/views/dashboard/dashboard_view.h"
#include "ui/theme/icons.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "controller/subscription_profiles.h"
#include "l10n/app_localizations.h"
#include "platform/utils.h"
#include "providers/provider_container.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/theme/theme.h"
#include "ui/views/dashboard/campus_network_widget.h"
#include "ui/views/dashboard/dashboard_overlay.h"
#include "ui/views/dashboard/dashboard_sheet.h"
#include "ui/views/dashboard/map/tile_map_background.h"
#include "ui/views/dashboard/proxy_selector.h"
#include "ui/views/dashboard/quick_connect.h"
#include "ui/views/dashboard/quick_option_cards.h"
#include "ui/views/dashboard/user_subscription_card.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/transitions.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int overlayPadding = 4;
constexpr int roundButton = 36;
// Room kept above the sheet so the status row stays reachable.
constexpr int sheetTopRoom = 12;

// The features sheet's body: the cards offered on this system, two a row.
QWidget* featuresBody(ProviderContainer& ref, AppController& controller, const std::function<QWidget*()>& campusCard)
{
    auto* area = new QScrollArea;
    area->setObjectName(u"dashboardFeatures"_s);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new Grid(8, 8, 8, inner);
    grid->setContentsMargins(16, 16, 16, 16);
    // Each card takes its own 4 of the 8 columns: two cards a row, in every kind of sheet.
    const GridItem item { 4, std::nullopt };
    grid->addWidget(new SwitchCard(ref, controller, QuickOption::tun), item);
    grid->addWidget(new SwitchCard(ref, controller, QuickOption::systemProxy), item);
    grid->addWidget(new IntranetIpCard(ref), item);
    if (campusCard)
        grid->addWidget(campusCard(), item);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

DashboardView::Services DashboardView::Services::processWide()
{
    Services services;
    services.ref = &appController().ref();
    services.controller = &appController();
    services.tester = &DelayTester::instance();
    services.profiles = &subscriptionProfiles();
    services.api = &apiService();
    services.fetchConfig = []() -> QCoro::Task<RemoteConfig> { return configService().fetchConfig(); };
    services.fetchNotices = []() -> QCoro::Task<QList<Notice>> { return apiService().fetchNotices(); };
    services.showNotice = [](QWidget* context, const PopupNotice& notice) {
        destinations().open(context, NoticeDialogDestination { notice.title, notice.content });
    };
    services.noticeBar = [] { return destinations().open(nullptr, NoticeBarDestination {}); };
    services.campusCard = [] { return new CampusNetworkWidget; };
    return services;
}

DashboardView::DashboardView(QWidget* parent)
    : DashboardView(Services::processWide(), parent)
{ }

DashboardView::DashboardView(Services services, QWidget* parent)
    : QWidget(parent)
    , _services(std::move(services))
    , _ref(*_services.ref)
{
    setObjectName(u"dashboardView"_s);
    _noticeLoads = new ActionRunner(this);
    AppController& controller = *_services.controller;

    // 1. the map
    _map = new TileMapBackground(this);
    _map->setObjectName(u"dashboardMap"_s);
    _map->setInitialCenter(MapCoordinate { 30, 100 });
    _map->setInitialZoom(3.0);
    _map->setZoomLimits(1.0, 6.0);
    _map->setMapOpacity(0.92);
    // 2. the shade over its lower part
    _gradient = new BottomGradient(this);
    // 3. the sheet, keeping the account card for the life of the page
    auto* card = new UserSubscriptionCard(*_services.api, [] { return QDateTime::currentDateTime(); });
    auto* selector = new ProxySelector(_ref, controller, *_services.tester, *_services.profiles);
    _controls = new DashboardControls(_ref, controller, card, selector, true);
    _sheet = new DashboardSheet(_controls, dashboardRunState().sheetCollapsed, this);
    connect(_sheet, &DashboardSheet::collapsedChanged, this,
        [](bool collapsed) { dashboardRunState().sheetCollapsed = collapsed; });
    connect(_sheet, &DashboardSheet::geometryWanted, this, &DashboardView::place);
    // 4. the top overlay
    _pill = new CoreStatusPill(this);
    connect(_pill, &CoreStatusPill::pressed, this, [this] { runDetached(handleConnection(), u"restartCore"_s); });
    _timeChip = new OverlayChip(this);
    _timeChip->setObjectName(u"connectionTimeChip"_s);
    _speedChip = new OverlayChip(this);
    _speedChip->setObjectName(u"speedChip"_s);
    _noticeButton = new OverlayIconButton(Icons::notificationsCentre, this);
    _noticeButton->setObjectName(u"noticeCenterButton"_s);
    connect(_noticeButton, &QAbstractButton::clicked, this,
        [this] { destinations().open(this, NoticeCenterDestination {}); });
    _featuresBox = new FadeRotationScaleBox(this);
    _featuresButton = new OverlayIconButton(Icons::apps);
    _featuresButton->setObjectName(u"featuresButton"_s);
    _featuresBox->setChild(_featuresButton, u"features"_s);
    connect(_featuresButton, &QAbstractButton::clicked, this, [this] { runDetached(showFeatures(), u"features"_s); });
    if (_services.noticeBar) {
        _noticeBar = _services.noticeBar();
        if (_noticeBar)
            _noticeBar->setParent(this);
    }

    onLocaleChanged(this, [this] {
        _noticeButton->setToolTip(l10n().noticeCenter());
        _noticeButton->setAccessibleName(l10n().noticeCenter());
        _featuresButton->setToolTip(l10n().feature());
        _featuresButton->setAccessibleName(l10n().feature());
        refreshChips();
    });
    const std::optional<PackageInfo>& package = controller.state().packageInfo();
    _pill->setVersion(package ? package->version : QString());

    connect(&_ref.app().coreStatus, &HolderBase::changed, this, &DashboardView::refreshStatus);
    connect(&_ref.app().runTime, &HolderBase::changed, this, &DashboardView::refreshTimeChip);
    connect(&_ref.app().traffics, &HolderBase::changed, this, &DashboardView::refreshSpeedChip);
    connect(&_ref.app().init, &HolderBase::changed, this, &DashboardView::refreshInit);
    connect(&_ref.derived().contentWidth(), &HolderBase::changed, this, &DashboardView::refreshLayout);
    connect(&_ref.derived().mapNodeMarkers(), &HolderBase::changed, this, &DashboardView::refreshMap);
    connect(&theme(), &Theme::changed, this, &DashboardView::refreshChips);
    restack();
    refreshStatus();
    refreshChips();
    refreshInit();
    refreshLayout();
    refreshMap();

    // The popup sequence runs by itself; the page never waits for it.
    runDetached(loadDashboardData(), u"dashboardNotice"_s);
}

DashboardView::~DashboardView() = default;

// ---- state to screen ---------------------------------------------------------------------

void DashboardView::refreshStatus()
{
    _pill->setStatus(_ref.app().coreStatus.value());
    // Keyboard order follows the eye: the status row, then the sheet. Each status brings a new
    // button, so the order is laid again.
    if (QWidget* button = _pill->button())
        setTabOrder(button, _noticeButton);
    setTabOrder(_noticeButton, _featuresButton);
    setTabOrder(_featuresButton, _sheet->handle());
    place();
}

void DashboardView::refreshChips()
{
    refreshTimeChip();
    refreshSpeedChip();
}

// Each chip follows its own source, once a second each: nothing else is built again, and the
// row is laid out again only when a chip comes, goes or changes its size.
void DashboardView::refreshTimeChip()
{
    const std::optional<qint64> runTime = _ref.app().runTime.value();
    const QSize before = _timeChip->sizeHint();
    if (runTime)
        _timeChip->setParts({ { Icons::bolt, colorScheme().primary, getTimeText(*runTime) } });
    const bool shown = _timeChip->isVisibleTo(this);
    if (shown != runTime.has_value()) {
        _timeChip->setVisible(runTime.has_value());
        _speedChip->setVisible(runTime.has_value());
        refreshSpeedChip();
        place();
    } else if (_timeChip->sizeHint() != before) {
        place();
    }
}

void DashboardView::refreshSpeedChip()
{
    if (!_speedChip->isVisibleTo(this))
        return;
    const QSize before = _speedChip->sizeHint();
    CommonTheme& common = theme().commonTheme();
    const Traffic speed = currentSpeed(_ref.app().traffics.value().list());
    _speedChip->setParts(
        { { Icons::arrowDownward, common.darken2SecondaryContainer(), speedText(speed.down.toDouble()) },
            { Icons::arrowUpward, common.darken3PrimaryContainer(), speedText(speed.up.toDouble()) } });
    if (_speedChip->sizeHint() != before)
        place();
}

void DashboardView::refreshInit()
{
    // The sheet waits for the start-up sequence.
    _sheet->setVisible(_ref.app().init.value());
    place();
}

void DashboardView::refreshLayout()
{
    _wide = isWideDashboard(dashboardWidth(_ref.derived().contentWidth().value(), width()));
    _controls->setWide(_wide);
    place();
}

void DashboardView::refreshMap()
{
    _map->showMarkers(_ref.derived().mapNodeMarkers().value());
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLayout();
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _sheet->refreshHeight();
    place();
}

bool DashboardView::event(QEvent* event)
{
    // A layer changed its size (the notice bar found its notice, the pill its status).
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void DashboardView::place()
{
    const int w = width();
    const int h = height();
    _map->setGeometry(rect());
    _gradient->setGeometry(0, h - BottomGradient::extent, w, BottomGradient::extent);

    if (_sheet->isVisible()) {
        const int sheetHeight = std::min(_sheet->currentHeight(), std::max(h - sheetTopRoom, 0));
        const int top = h - sheetHeight + int(std::lround(_sheet->dragOffset()));
        _sheet->setGeometry(0, top, w, sheetHeight);
    }

    // The top row: the pill at the start, the chips centred between, the round buttons at the end.
    const QSize pill = _pill->sizeHint();
    _pill->setGeometry(overlayPadding, overlayPadding + (roundButton - pill.height()) / 2, pill.width(), pill.height());
    const int featuresX = w - overlayPadding - roundButton;
    _featuresBox->setGeometry(featuresX, overlayPadding, roundButton, roundButton);
    const int noticeX = featuresX - 4 - roundButton;
    _noticeButton->setGeometry(noticeX, overlayPadding, roundButton, roundButton);
    if (_timeChip->isVisible()) {
        const QSize time = _timeChip->sizeHint();
        const QSize speed = _speedChip->sizeHint();
        constexpr int margin = OverlayChip::shadowMargin;
        // Bodies 1 pixel apart; the shadow margins overlap.
        const int bodies = time.width() + speed.width() - 4 * margin + 1;
        const int left = overlayPadding + pill.width();
        const int span = noticeX - left;
        const int x = left + std::max((span - bodies) / 2, 0) - margin;
        const int y = overlayPadding + (roundButton - (time.height() - 2 * margin)) / 2 - margin;
        _timeChip->setGeometry(x, y, time.width(), time.height());
        _speedChip->setGeometry(x + time.width() - 2 * margin + 1, y, speed.width(), speed.height());
    }
    if (_noticeBar) {
        const int barTop = overlayPadding * 2 + roundButton;
        _noticeBar->setGeometry(0, barTop, w, _noticeBar->sizeHint().height());
    }
}

void DashboardView::restack()
{
    // Once: raising a widget that is not on top repaints it, and place() runs every second.
    _map->lower();
    _gradient->raise();
    _sheet->raise();
    for (QWidget* top :
        { static_cast<QWidget*>(_pill), static_cast<QWidget*>(_timeChip), static_cast<QWidget*>(_speedChip),
            static_cast<QWidget*>(_noticeButton), static_cast<QWidget*>(_featuresBox), _noticeBar }) {
        if (top)
            top->raise();
    }
}

// ---- actions -----------------------------------------------------------------------------

QCoro::Task<> DashboardView::handleConnection()
{
    const auto alive = guard(this);
    AppController& controller = *_services.controller;
    const CoreStatus status = _ref.app().coreStatus.value();
    if (status == CoreStatus::connecting)
        co_return;
    const QString message = status == CoreStatus::connected ? l10n().forceRestartCoreTip() : l10n().restartCoreTip();
    auto asking = controller.state().showMessage(std::nullopt, message);
    const std::optional<bool> answer = co_await std::move(asking);
    if (!alive || answer != true)
        co_return;
    auto restarting = controller.restartCore();
    co_await std::move(restarting);
}

QCoro::Task<> DashboardView::showFeatures()
{
    ProviderContainer* ref = &_ref;
    AppController* controller = _services.controller;
    const std::function<QWidget*()> campusCard = _services.campusCard;
    auto shown = showSheet(this, [ref, controller, campusCard](SheetType type) -> QWidget* {
        return new AdaptiveSheetScaffold(type, l10n().feature(), featuresBody(*ref, *controller, campusCard));
    });
    co_await std::move(shown);
}

// ---- the notice popup --------------------------------------------------------------------

bool DashboardView::isNoticePending() const
{
    return _noticeTimer && _noticeTimer->isActive();
}

QCoro::Task<> DashboardView::loadDashboardData()
{
    const auto alive = guard(this);
    if (!_services.showNotice || !_services.fetchConfig || !_services.fetchNotices)
        co_return;
    auto waiting = QCoro::sleepFor(_services.noticeDelay);
    co_await std::move(waiting);
    if (!alive)
        co_return;
    // Fetched even when the popup is done for this run: the fetch also keeps the selected
    // configuration current. A failure is tried again with the next dashboard page.
    auto fetching = _noticeLoads->run(
        _services.fetchConfig(), ActionFailure::silent(u"notice popup: no remote configuration: "_s));
    const std::optional<RemoteConfig> config = co_await std::move(fetching);
    if (!alive || !config)
        co_return;
    auto checking = checkAndShowNotice(*config);
    co_await std::move(checking);
}

QCoro::Task<> DashboardView::checkAndShowNotice(RemoteConfig config)
{
    if (dashboardRunState().noticeHandled)
        co_return;
    if (config.notice != 1) {
        dashboardRunState().noticeHandled = true;
        co_return;
    }
    auto loading = loadAndShowNotice();
    co_await std::move(loading);
}

QCoro::Task<> DashboardView::loadAndShowNotice()
{
    const auto alive = guard(this);
    auto fetching
        = _noticeLoads->run(_services.fetchNotices(), ActionFailure::silent(u"notice popup: notices unavailable: "_s));
    const std::optional<QList<Notice>> notices = co_await std::move(fetching);
    // Failed, or the page went with its runner: tried again with the next dashboard page.
    if (!notices)
        co_return;
    if (!alive || notices->isEmpty()) {
        dashboardRunState().noticeHandled = true;
        co_return;
    }
    // A notice with a "show" or "tags" of the wrong kind fails the attempt like a failed fetch.
    const bool judged = dashboardNotices(*notices).has_value();
    if (!judged)
        co_return;
    const std::optional<PopupNotice> notice = popupNoticeOf(*notices, l10n().noticeCenter());
    if (!notice) {
        dashboardRunState().noticeHandled = true;
        co_return;
    }
    _pendingNotice = notice;
    if (!_noticeTimer) {
        _noticeTimer = new QTimer(this);
        _noticeTimer->setSingleShot(true);
        connect(_noticeTimer, &QTimer::timeout, this, [this] {
            if (!_pendingNotice || !_services.showNotice)
                return;
            const PopupNotice shown = *std::exchange(_pendingNotice, std::nullopt);
            dashboardRunState().noticeHandled = true;
            _services.showNotice(this, shown);
        });
    }
    _noticeTimer->start(_services.noticeShowDelay);
}

} // namespace karvo

#include "moc_dashboard_view.cpp"
