#include "ui/shell/managers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "l10n/app_localizations.h"
#include "platform/connectivity.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "ui/theme/fixed_colors.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/render.h"

namespace karvo {

namespace {

QString lifecycleName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    }
    return QStringLiteral("detached");
}

} // namespace

AppStateManager::AppStateManager(AppController& controller, ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _container(container)
{
    // The settings document: saved, debounced, whenever it differs from before.
    connect(&container.settings().config, &HolderBase::changed, this, [this] {
        if (_controller.isBound() && !_controller.isExiting())
            _controller.savePreferencesDebounce();
    });
    connect(&container.derived().needUpdateGroups(), &HolderBase::changed, this, [this] {
        if (_controller.isBound())
            _controller.updateGroupsDebounce();
    });
    auto& dns = container.derived().autoSetSystemDnsState();
    _dnsState = dns.value();
    connect(&dns, &HolderBase::changed, this, &AppStateManager::onDnsStateChanged);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            application, &QGuiApplication::applicationStateChanged, this, &AppStateManager::onApplicationStateChanged);
        application->installEventFilter(this);
    }
}

AppStateManager::~AppStateManager()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void AppStateManager::onDnsStateChanged()
{
    const VM2<bool, bool> next = _container.derived().autoSetSystemDnsState().value();
    if (_dnsState == next)
        return;
    _dnsState = next;
    // The exit puts the DNS back itself; nothing may change it again after that.
    if (_controller.isExiting())
        return;
    const bool restore = !(next.a && next.b);
    runDetached(_controller.hooks().updateDns(restore), QStringLiteral("updateDns"));
}

void AppStateManager::onApplicationStateChanged(Qt::ApplicationState state)
{
    commonPrint().log(QStringLiteral("AppLifecycleState.") + lifecycleName(state));
    if (state != Qt::ApplicationActive)
        return;
    render().resume();
    // After the next frame, once the window has settled.
    QTimer::singleShot(0, this, [this] {
        if (_controller.isBound())
            _controller.tryCheckIp();
    });
}

bool AppStateManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && _controller.isBound())
        _controller.updateBrightness();
    return QObject::eventFilter(watched, event);
}

ProxyManager::ProxyManager(
    AppController& controller, ProviderContainer& container, plugins::ProxyPlatform& proxy, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _proxy(proxy)
{
    auto& state = container.derived().proxyState();
    connect(&state, &HolderBase::changed, this, [this, &state] { _updateProxy(state.value()); });
    _updateProxy(state.value());
}

void ProxyManager::_updateProxy(const ProxyState& state)
{
    // From the exit on, the system proxy stays off.
    if (_controller.isExiting())
        return;
    if (state.isStart && state.systemProxy) {
        runDetached(_startProxy(state.port, state.bassDomain), QStringLiteral("startProxy"));
        return;
    }
    runDetached(_stopProxy(), QStringLiteral("stopProxy"));
}

void ProxyManager::_tellDamagedBackup()
{
    if (const std::optional<QString> copy = _proxy.takeDamagedBackup())
        _controller.tellUser(l10n().systemProxyBackupDamaged(*copy));
}

QCoro::Task<> ProxyManager::_stopProxy()
{
    const auto alive = guard(this);
    co_await _proxy.stopProxy();
    if (alive)
        _tellDamagedBackup();
}

QCoro::Task<> ProxyManager::_startProxy(int port, QStringList bypassDomain)
{
    const auto alive = guard(this);
    const bool started = co_await _proxy.startProxy(port, std::move(bypassDomain));
    if (!alive)
        co_return;
    _tellDamagedBackup();
    if (started)
        co_return;
    // Left as it was because the user's own settings could not be kept first: say so, since
    // the switch on screen reads on, and do not stay connected as if it were set.
    if (const std::optional<QString> failure = _proxy.lastFailure()) {
        _controller.state().showNotifier(l10n().systemProxyNotSet(*failure));
        _controller.stopUnsetStart(QStringLiteral("the system proxy was not set"));
    }
}

PreReleaseBanner* PreReleaseBanner::install(QWidget& window, bool preRelease)
{
    return preRelease ? new PreReleaseBanner(window) : nullptr;
}

PreReleaseBanner::PreReleaseBanner(QWidget& window)
    : QWidget(&window)
{
    setObjectName(QStringLiteral("preReleaseBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    window.installEventFilter(this);
    place();
    show();
    raise();
}

bool PreReleaseBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // Above whatever comes later, once that has placed itself.
    if (watched == parent() && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, &QWidget::raise);
    return QWidget::eventFilter(watched, event);
}

void PreReleaseBanner::place()
{
    const QWidget* window = parentWidget();
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : window->width() - size;
    setGeometry(x, 0, size, size);
}

void PreReleaseBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // A ribbon 12 high across the corner, its middle 40 from the corner along both edges: about
    // 28 from the corner, seen from the middle of the square.
    painter.translate(size * 0.5, size * 0.5);
    painter.rotate(mirrored ? -45 : 45);
    const QRectF ribbon(-size, -34, size * 2, 12);
    painter.fillRect(ribbon.translated(0, 1), fixedColors::blackAt(0x3F));
    painter.fillRect(ribbon, withOpacity(fixedColors::red900, 0xA0 / 255.0));
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(fixedColors::white);
    painter.drawText(ribbon, Qt::AlignCenter, QStringLiteral("PRE"));
}

ConnectivityManager::ConnectivityManager(
    Connectivity& connectivity, std::function<void(const QStringList& kinds)> onChanged, QObject* parent)
    : QObject(parent)
{
    connect(&connectivity, &Connectivity::changed, this,
        [onChanged = std::move(onChanged)](const QStringList& kinds) { onChanged(kinds); });
}

} // namespace karvo

#include "moc_managers.cpp"
