#include "controller/core_manager.h"

#include <QGuiApplication>
#include <QTimer>

#include "common/clock.h"
#include "common/debouncer.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
bool applicationInForeground()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QCoro::Task<> loadProvider(Guard<CoreManager> self, CoreController* core, Providers* providers, QString name)
{
    const std::optional<ExternalProvider> provider = co_await core->getExternalProvider(std::move(name));
    if (self)
        providers->setProvider(provider);
}
} // namespace

CoreManager::CoreManager(
    AppController& controller, ProviderContainer& container, CoreEventManager& events, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _container(container)
    , _events(events)
    , _isForeground(applicationInForeground)
{
    _events.addListener(this);

    Holder<std::optional<SetupState>>& setupState = _container.derived().currentSetupState();
    if (const std::optional<SetupState>& state = setupState.value())
        _profileId = state->profileId;
    connect(&setupState, &HolderBase::changed, this, &CoreManager::setupStateChanged);

    // The holder tells only when the parameters differ from the previous ones.
    connect(&_container.derived().updateParams(), &HolderBase::changed, this, [this] {
        if (_controller.isBound())
            _controller.updateConfigDebounce();
    });

    _openLogs = select(
        _container.settings().appSetting, [](const AppSettingProps& setting) { return setting.openLogs; }, this);
    connect(_openLogs.get(), &HolderBase::changed, this, &CoreManager::openLogsChanged);
    openLogsChanged();

    // Every loss, however it was found: restarted, a few times in a row at most.
    connect(&_controller.life(), &CoreLife::lost, this, &CoreManager::coreLost);
    connect(&_controller.life(), &CoreLife::stateChanged, this, &CoreManager::lifeChanged);
}

CoreManager::~CoreManager()
{
    _events.removeListener(this);
}

void CoreManager::setupStateChanged()
{
    const std::optional<SetupState>& state = _container.derived().currentSetupState().value();
    // Between profiles the state is briefly unknown; only a known state can change anything.
    if (!state)
        return;
    const bool ready = _controller.isBound() && _container.app().init.value();
    if (state->profileId != _profileId) {
        _profileId = state->profileId;
        if (ready)
            _controller.fullSetup();
        return;
    }
    // The same profile with a changed setup (its rules, script or DNS): load it again, unless
    // nothing the core reads has changed.
    if (ready && needSetup(*state, _controller.state().lastSetupState))
        _controller.applyProfileDebounce();
}

void CoreManager::openLogsChanged()
{
    CoreController& core = _controller.core();
    if (_openLogs->value())
        core.startLog();
    else
        core.stopLog();
}

bool CoreManager::isConfigFileLog(const QString& payload)
{
    const QString text = payload.toLower();
    if (text.contains(QLatin1String("configuration file")) && text.contains(QLatin1String("is empty")))
        return true;
    return text.contains(QLatin1String("stat ")) && text.contains(QLatin1String("no such file"))
        && (text.contains(QLatin1String("config.yaml")) || text.contains(QLatin1String(".config/mihomo")));
}

void CoreManager::onLog(const Log& log)
{
    _container.app().logs.addLog(log);
    if (log.logLevel == LogLevel::error && !isConfigFileLog(log.payload))
        _controller.state().showNotifier(log.payload);
}

void CoreManager::onDelay(const Delay& delay)
{
    _container.app().delayDataSource.setDelay(delay);
    _controller.debouncer().call(
        FunctionTag::updateDelay,
        [controller = guard(&_controller)] {
            if (controller && controller->isBound())
                controller->updateGroupsDebounce();
        },
        eventDebounce);
}

void CoreManager::onRequest(const TrackerInfo& trackerInfo)
{
    _container.app().requests.addRequest(trackerInfo);
}

void CoreManager::onLoaded(const QString& providerName)
{
    runDetached(loadProvider(guard(this), &_controller.core(), &_container.app().providers, providerName),
        QStringLiteral("getExternalProvider"));
    _controller.debouncer().call(
        FunctionTag::loadedProvider,
        [controller = guard(&_controller)] {
            if (controller && controller->isBound())
                controller->updateGroupsDebounce();
        },
        eventDebounce);
}

void CoreManager::onCrash(const QString& message)
{
    // The core's end, with its cause; the core's life tells it once and stops the proxy.
    _controller.coreLost(message.isEmpty() ? l10n().coreCrashed() : message);
}

QString CoreManager::coreNotice(const QString& notice, const QString& cause)
{
    return notice + u'\n' + l10n().coreLostCause(cause);
}

void CoreManager::lifeChanged(CoreLifeState state)
{
    if (state == CoreLifeState::running)
        _runningSinceMs = _controller.clock().steadyMs();
    else if (state == CoreLifeState::starting && !_restarting)
        _restartsInARow = 0;
}

void CoreManager::coreLost(CoreLifeState moment, const QString& cause)
{
    if (_controller.isExiting() || !_controller.isBound())
        return;
    const qint64 now = _controller.clock().steadyMs();
    if (moment == CoreLifeState::running && _runningSinceMs && now - *_runningSinceMs >= stableRun.count())
        _restartsInARow = 0;
    if (_restartsInARow >= maxRestartsInARow) {
        _controller.life().giveUp();
        // Off, as the screen shows it from here on: only a start by the user turns it on again.
        _controller.life().setStartWanted(false);
        commonPrint().log(
            QStringLiteral("KarvoCore stopped %1 times in a row and is not started again").arg(_restartsInARow + 1),
            LogLevel::error);
        _controller.state().showNotifier(coreNotice(l10n().coreNotStartedAgain(), cause));
        // Whatever is left of it (a process that dropped its connection, or one that was never
        // set up) ends here, not at the next start or at exit; after the step that found the
        // loss has finished with it, and unless a new start has begun since.
        QTimer::singleShot(0, this, [this] {
            if (_controller.life().state() == CoreLifeState::givenUp)
                runDetached(_controller.core().shutdown(false), QStringLiteral("shutdown"));
        });
        return;
    }
    ++_restartsInARow;
    commonPrint().log(
        QStringLiteral("starting KarvoCore again (%1 of %2)").arg(_restartsInARow).arg(maxRestartsInARow));
    if (_isForeground())
        _controller.state().showNotifier(coreNotice(l10n().coreLostRestarting(), cause));
    // After the step that found the loss has finished with it.
    QTimer::singleShot(0, this, [this] { runDetached(restart(), QStringLiteral("restartCore")); });
}

QCoro::Task<> CoreManager::restart()
{
    const auto self = guard(this);
    if (_controller.isExiting() || !_controller.isBound())
        co_return;
    // The proxy comes back with the core when it ran before the loss. The restart's first step,
    // a new run, is taken before the task first waits: only that start continues the row.
    _restarting = true;
    QCoro::Task<> restarting = _controller.restartCore();
    _restarting = false;
    co_await std::move(restarting);
    if (self)
        commonPrint().log(QStringLiteral("KarvoCore restart finished: ") + lifeStateName(_controller.life().state()));
}

} // namespace karvo

#include "moc_core_manager.cpp"
