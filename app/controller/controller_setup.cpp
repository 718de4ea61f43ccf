#include "controller/app_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "common/damaged_file.h"
#include "common/debouncer.h"
#include "common/file_ext.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "common/worker.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "pipeline/real_profile.h"
#include "pipeline/task_library.h"
#include "platform/app_path.h"
#include "platform/http_overrides.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
// Each group holds fragments that must all appear in the lower-cased reply.
bool matchesAll(const QString& text, std::initializer_list<const char*> fragments)
{
    for (const char* fragment : fragments)
        if (!text.contains(QLatin1String(fragment)))
            return false;
    return true;
}

QList<std::function<QCoro::Task<>()>> startTasks(AppController& controller)
{
    QList<std::function<QCoro::Task<>()>> tasks;
    tasks.append(controller.updateRunTimeTask());
    tasks.append(controller.updateTrafficTask());
    return tasks;
}
} // namespace

bool AppController::isConfigFileError(const QString& reply)
{
    const QString text = reply.toLower();
    return matchesAll(text, { "configuration file", "is empty" }) || matchesAll(text, { "yaml:", "unmarshal" })
        || matchesAll(text, { "cannot unmarshal", "into config.rawconfig" })
        || matchesAll(text, { "unmarshalrawconfig error" }) || matchesAll(text, { "createfile" })
        || matchesAll(text, { "cannot find the file", "system cannot find" })
        || matchesAll(text, { "the system cannot find", "file specified" })
        || (matchesAll(text, { "stat ", "no such file" })
            && (text.contains(QLatin1String("config.yaml")) || text.contains(QLatin1String(".config/mihomo"))));
}

// ---- StateControllerExt ----------------------------------------------------------------------

SetupParams AppController::setupParams() const
{
    SetupParams params;
    params.selectedMap = ref().derived().selectedMap().value();
    params.testUrl = ref().settings().appSetting.value().testUrl;
    return params;
}

QString AppController::ua() const
{
    const std::optional<PackageInfo>& info = _state.packageInfo();
    const QString packageUa = info ? packageInfoUa(info->version) : packageInfoUa();
    const std::optional<QString>& globalUa = ref().settings().patchClashConfig.value().globalUa;
    if (globalUa && !globalUa->trimmed().isEmpty())
        return globalUa->trimmed();
    return packageUa.trimmed();
}

bool AppController::isStart() const
{
    return ref().derived().isStart().value();
}

Config AppController::config() const
{
    return ref().settings().config.value();
}

std::optional<Profile> AppController::currentProfile() const
{
    return ref().derived().currentProfile().value();
}

std::optional<QString> AppController::getSelectedProxyName(const QString& groupName) const
{
    return ref().derived().getSelectedProxyName(groupName).value();
}

// ---- start and stop --------------------------------------------------------------------------

QCoro::Task<bool> AppController::updateStatus(bool isStart, bool isInit)
{
    const auto alive = guard(this);
    if (isStart && !isInit) {
        _life.setStartWanted(true);
        const bool restarted = co_await tryStartCore();
        if (!alive)
            co_return false;
        if (restarted)
            // The restart started the proxy, if its core came up and is still there: a loss just
            // now may not have been told yet, but its connection is gone already.
            co_return _life.isRunning() && _core.isCompleted() && this->isStart();
        if (!ref().app().init.value())
            co_return false;
        const quint64 run = _life.run();
        co_await _state.handleStart(startTasks(*this));
        if (!alive)
            co_return false;
        if (!_life.isRunning(run)) {
            // The core went while the proxy was starting: it is not running after all.
            if (!_life.isRunning())
                markCoreLost();
            co_return false;
        }
        // The configuration follows after the debounce; a start it cannot reach stops again.
        _unconfiguredStart = run;
        applyProfileDebounce(true, true);
        co_return true;
    }
    if (isStart) {
        _state.needInitStatus = false;
        _life.setStartWanted(true);
        // Only on the core this start was meant for, and only while it is set up.
        const quint64 run = _life.run();
        // Locals, not temporaries, in a co_await expression: GCC 12 destroys those twice.
        std::function<void()> startNow = [self = guard(this), run] {
            if (!self)
                return;
            if (!self->_life.isRunning(run)) {
                commonPrint().log(
                    QStringLiteral("the proxy is not started: KarvoCore is not running"), LogLevel::warning);
                return;
            }
            runDetached(self->startOn(run), QStringLiteral("handleStart"));
        };
        const bool applied = co_await applyProfile(true, std::move(startNow));
        if (!alive)
            co_return false;
        const bool started = applied && _life.isRunning(run);
        co_return started;
    }
    _life.setStartWanted(false);
    _unconfiguredStart.reset();
    // A core being started is told nothing: its start reads this wish.
    co_await _state.handleStop(coreTakesCommands());
    if (!alive)
        co_return false;
    AppProviders& app = ref().app();
    if (coreTakesCommands())
        _core.resetTraffic();
    app.traffics.clear();
    app.totalTraffic.setValue(Traffic {});
    app.runTime.setValue(std::nullopt);
    addCheckIp();
    co_return true;
}

void AppController::stopUnsetStart(const QString& what)
{
    if (!isStart())
        return;
    commonPrint().log(QStringLiteral("the proxy is stopped again: ") + what, LogLevel::warning);
    runDetached(updateStatus(false), QStringLiteral("updateStatus"));
}

QCoro::Task<> AppController::startOn(quint64 run)
{
    const auto alive = guard(this);
    co_await _state.handleStart(startTasks(*this));
    // A loss while it started has reset the run state already; what started since goes too.
    if (alive && !_life.isRunning(run) && !_life.isRunning())
        markCoreLost();
}

// ---- applying profiles -----------------------------------------------------------------------

QCoro::Task<bool> AppController::applyProfile(bool force, std::function<void()> preloadInvoke, bool silence)
{
    const auto alive = guard(this);
    if (!force) {
        const bool changed = co_await needSetup();
        if (!alive)
            co_return false;
        if (!changed)
            co_return true;
    }
    const std::optional<SetupState> previous = _state.lastSetupState;
    std::optional<LoadingTag> tag;
    if (!silence)
        tag = LoadingTag::proxies;
    const quint64 run = _life.run();
    std::function<QCoro::Task<>()> work = [self = guard(this), preloadInvoke, run]() -> QCoro::Task<> {
        std::function<void()> hook = preloadInvoke;
        try {
            co_await self->_setupConfig(std::move(hook));
        } catch (...) {
            // A core lost meanwhile is why it failed: that loss is told on its own (a moment
            // later when only its connection has gone so far), and the start after it applies the
            // profile again; so does a start under way.
            const bool coreWent = self && (self->_life.run() != run || !self->_core.isCompleted());
            if (!self || (!coreWent && !self->_life.inTransition()))
                throw;
            commonPrint().log(
                QStringLiteral("applyProfile abandoned: its core is gone or being started again"), LogLevel::warning);
            co_return;
        }
        // A core lost meanwhile takes the rest of the work with it: nothing would answer.
        if (!self || self->_life.run() != run)
            co_return;
        co_await self->updateGroups();
        if (!self || self->_life.run() != run)
            co_return;
        co_await self->updateProviders();
    };
    std::optional<QString> title = QStringLiteral("applyProfile");
    const bool applied = co_await loadingRun(std::move(work), tag, true, std::move(title));
    if (!alive)
        co_return false;
    if (_unconfiguredStart == run) {
        _unconfiguredStart.reset();
        if (!applied)
            stopUnsetStart(QStringLiteral("its configuration could not be applied"));
    }
    // The core still runs what it ran before: say so, so the next apply does not think the
    // failed setup is in force.
    if (!applied && _state.lastSetupState != previous)
        _state.lastSetupState = previous;
    co_return applied;
}

void AppController::applyProfileDebounce(bool force, bool silence)
{
    _debouncer.call(FunctionTag::applyProfile, [self = guard(this), force, silence] {
        if (self)
            runDetached(self->applyProfile(force, {}, silence), QStringLiteral("applyProfile"));
    });
}

QCoro::Task<bool> AppController::needSetup()
{
    const std::optional<qint64> id = ref().settings().currentProfileId.value();
    if (!id)
        co_return false;
    const auto alive = guard(this);
    const SetupState state = co_await ref().derived().setupState(id).future();
    if (!alive)
        co_return false;
    // A core that no setup reached since start-up (the one at start-up failed) takes the
    // profile it is now asked to; before start-up is over, its own setup is still to come.
    if (!_state.lastSetupState)
        co_return ref().app().init.value();
    co_return karvo::needSetup(state, _state.lastSetupState);
}

QCoro::Task<> AppController::_setupConfig(std::function<void()> preloadInvoke)
{
    commonPrint().log(QStringLiteral("setup ===>"));
    const auto alive = guard(this);
    std::optional<Profile> profile = currentProfile();
    if (profile) {
        CoreController* core = &_core;
        ConfigValidator validate = [core](QString path) { return core->validateConfig(std::move(path)); };
        std::optional<Profile> updated = co_await checkAndUpdateAndCopy(*profile, validate);
        if (!alive)
            co_return;
        if (updated) {
            auto storing = putProfileValue(*updated);
            co_await std::move(storing);
            if (!alive)
                co_return;
            profile = updated;
        }
    }
    ClashConfig patch = ref().settings().patchClashConfig.value();
    const Result<bool> admin = co_await _requestAdmin(patch.tun.enable);
    if (!alive || !admin.isSuccess())
        co_return; // the core is being restarted and is set up by that restart
    patch.tun.enable = ref().app().realTunEnable.value();
    std::optional<qint64> profileId;
    if (profile)
        profileId = profile->id;
    SetupState setupState = co_await ref().derived().setupState(profileId).future();
    if (!alive)
        co_return;
    // A setup that fails leaves the core as it was: the state it was last set up with stays,
    // so the next apply that is not forced is not taken for one with nothing to do.
    const std::optional<SetupState> previousSetup = _state.lastSetupState;
    auto keepPreviousOnFailure = qScopeGuard([this, previousSetup, self = guard(this)] {
        if (self)
            _state.lastSetupState = previousSetup;
    });
    _state.lastSetupState = setupState;
    std::optional<MakeRealProfileState> input;
    std::exception_ptr failure;
    try {
        input = co_await realProfileState(setupState, patch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        // The core could not read the profile: when its file is damaged, a subscription is
        // downloaded again and set up at once.
        std::optional<Profile> replaced;
        if (profile)
            replaced = co_await replaceDamagedProfile(*profile);
        if (!alive)
            co_return;
        if (!replaced)
            std::rethrow_exception(failure);
        auto storing = putProfileValue(*replaced);
        co_await std::move(storing);
        if (!alive)
            co_return;
        profile = replaced;
        setupState = co_await ref().derived().setupState(profile->id).future();
        if (!alive)
            co_return;
        _state.lastSetupState = setupState;
        input = co_await realProfileState(setupState, patch);
        if (!alive)
            co_return;
    }
    QByteArray configFile;
    if (input)
        configFile = co_await makeConfigFileTask(std::move(*input));
    else
        configFile = configFileBytes(json::Json::object());
    if (!alive)
        co_return;
    // A core being started or set up is configured by the start under way: an apply meant for
    // an earlier core sends this one nothing.
    if (_life.inTransition())
        throw KarvoError(QStringLiteral("KarvoCore is being started"));
    writeConfigFile(appPath().configFilePath(), configFile);
    const QString message = co_await _core.setupConfig(setupParams(), std::move(preloadInvoke));
    if (!alive)
        co_return;
    // The core has the new configuration, whether it took all of it or not.
    keepPreviousOnFailure.dismiss();
    if (message.isEmpty()) {
        addCheckIp();
        co_return;
    }
    if (isConfigFileError(message)) {
        commonPrint().log(QStringLiteral("配置文件相关错误（已静默处理）: ") + message, LogLevel::warning);
        co_return;
    }
    throw KarvoError(message);
}

QCoro::Task<std::optional<Profile>> AppController::replaceDamagedProfile(Profile profile)
{
    const QString path = appPath().getProfilePath(profile.id);
    const auto alive = guard(this);
    const std::optional<QString> damage = co_await runInWorker(&profileFileDamage, path);
    if (!alive || !damage)
        co_return std::nullopt;
    commonPrint().log(
        QStringLiteral("The profile file %1 is damaged: %2").arg(path, *damage), LogLevel::warning);
    if (profile.url.isEmpty()) {
        if (const std::optional<QString> copy = keepDamagedCopy(path))
            tellUser(l10n().profileDamaged(profile.label, *copy));
        co_return std::nullopt;
    }
    CoreController* core = &_core;
    ConfigValidator validate = [core](QString file) { return core->validateConfig(std::move(file)); };
    Profile updated = co_await karvo::updateProfile(std::move(profile), std::move(validate));
    co_return std::optional<Profile>(std::move(updated));
}

// The file holds the whole proxy configuration, credentials included: it is replaced in one
// step, so the core never reads half a file, and only the owner may read it.
void AppController::writeConfigFile(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, bytes, FileAccess::ownerOnly);
}

QCoro::Task<json::Json> AppController::getProfile(SetupState setupState, ClashConfig patch)
{
    std::optional<MakeRealProfileState> state = co_await realProfileState(std::move(setupState), std::move(patch));
    if (!state)
        co_return json::Json::object();
    json::Json config = co_await makeRealProfileTask(std::move(*state));
    co_return config;
}

QCoro::Task<std::optional<MakeRealProfileState>> AppController::realProfileState(
    SetupState setupState, ClashConfig patch)
{
    if (!setupState.profileId)
        co_return std::nullopt;
    const qint64 profileId = *setupState.profileId;
    const std::optional<PackageInfo>& info = _state.packageInfo();
    const QString defaultUA = info ? packageInfoUa(info->version) : packageInfoUa();
    const NetworkProps network = ref().settings().networkSetting.value();
    const bool overrideDns = ref().settings().overrideDns.value();
    const auto alive = guard(this);
    json::Json rawConfig = co_await _core.getConfig(profileId);
    if (!alive)
        co_return std::nullopt;
    std::optional<QString> scriptText;
    QList<Rule> addedRules;
    if (setupState.overwriteType == OverwriteType::script) {
        if (setupState.script)
            scriptText = scriptContent(*setupState.script);
    } else {
        addedRules = setupState.addedRules;
    }
    ClashConfig realPatch = patch;
    realPatch.tun = getRealTun(patch.tun, network.routeMode);
    if (scriptText && !scriptText->isEmpty())
        rawConfig = co_await _state.handleEvaluate(*scriptText, std::move(rawConfig));
    if (!alive)
        co_return std::nullopt;
    MakeRealProfileState state;
    state.profilesPath = appPath().profilesPath();
    state.profileId = profileId;
    state.rawConfig = std::move(rawConfig);
    state.realPatchConfig = std::move(realPatch);
    state.overrideDns = overrideDns;
    state.appendSystemDns = network.appendSystemDns;
    state.addedRules = std::move(addedRules);
    state.defaultUA = defaultUA;
    co_return std::optional<MakeRealProfileState>(std::move(state));
}

// ---- mode and live settings ------------------------------------------------------------------

void AppController::changeMode(Mode mode)
{
    ref().settings().patchClashConfig.update([mode](const ClashConfig& patch) {
        ClashConfig next = patch;
        next.mode = mode;
        return next;
    });
    if (mode == Mode::global) {
        storeInBackground(updateCurrentGroupName(QStringLiteral("GLOBAL")), QStringLiteral("updateCurrentGroupName"));
        _fixGlobalGroupProxySelection();
    }
    addCheckIp();
}

void AppController::_fixGlobalGroupProxySelection()
{
    if (ref().settings().patchClashConfig.value().mode != Mode::global)
        return;
    const QList<Group> groups = ref().app().groups.value();
    for (const Group& group : groups) {
        if (group.name == QStringLiteral("GLOBAL"))
            continue;
        const std::optional<QString> selected = getSelectedProxyName(group.name);
        if (selected && (*selected == QStringLiteral("DIRECT") || *selected == QStringLiteral("REJECT")))
            storeInBackground(
                updateCurrentSelectedMap(group.name, *selected), QStringLiteral("updateCurrentSelectedMap"));
    }
}

void AppController::updateConfigDebounce()
{
    _debouncer.call(FunctionTag::updateConfig, [self = guard(this)] {
        if (!self)
            return;
        std::function<QCoro::Task<>()> body = [self]() -> QCoro::Task<> {
            UpdateParams params = self->ref().derived().updateParams().value();
            const Result<bool> admin = co_await self->_requestAdmin(params.tun.enable);
            if (!self || !admin.isSuccess())
                co_return;
            params.tun.enable = self->ref().app().realTunEnable.value();
            // A core being started reads them with its configuration.
            if (!self->coreTakesCommands())
                co_return;
            const QString message = co_await self->core().updateConfig(params);
            if (!self)
                co_return;
            if (!message.isEmpty())
                throw KarvoError(message);
        };
        SafeRunOptions options;
        options.title = QStringLiteral("updateConfig");
        runDetached(self->safeRun(std::move(body), std::move(options)), QStringLiteral("updateConfig"));
    });
}

void AppController::fullSetup()
{
    AppProviders& app = ref().app();
    if (!app.init.value())
        return;
    app.delayDataSource.setValue(DelayMap {});
    runDetached(applyProfile(true), QStringLiteral("fullSetup"));
    app.logs.setValue(FixedList<Log>(500));
    app.requests.setValue(FixedList<TrackerInfo>(500));
}

void AppController::addCheckIp()
{
    ref().app().checkIpNum.add();
}

void AppController::tryCheckIp()
{
    if (ref().app().networkDetection.value().isLoading)
        return;
    addCheckIp();
}

} // namespace karvo
