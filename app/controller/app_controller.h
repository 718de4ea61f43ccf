#pragma once

// The central controller through which the interface and the managers act on the
// application. Its operations are grouped by area, one source file per group: start-up
// (controller.cpp), the core connection (controller_core.cpp), applying profiles, start and
// stop (controller_setup.cpp), the guarded runners, store and logs (controller_common.cpp),
// groups and selections (controller_proxies.cpp), profiles (controller_profiles.cpp), system
// integration (controller_system.cpp), the orderly exit (controller_exit.cpp) and the update
// check (controller_update.cpp).

#include <exception>
#include <functional>
#include <optional>

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/json_fwd.h"
#include "controller/controller_hooks.h"
#include "controller/core_life.h"
#include "controller/global_state.h"
#include "core/core_records.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/common.h"
#include "models/config.h"
#include "models/core_data.h"
#include "models/profile.h"
#include "models/view_state.h"

namespace karvo {

class Clock;
class CoreController;
class Debouncer;
class ProviderContainer;

struct SafeRunOptions
{
    std::function<void()> onStart;
    std::function<void()> onEnd;
    bool silence = true;
    std::optional<QString> title;
};

class AppController : public QObject
{
    Q_OBJECT

public:
    static AppController& instance();

    AppController(CoreController& core, GlobalState& state, Debouncer& debouncer, QObject* parent = nullptr);
    ~AppController() override;

    // ---- the object ----
    // Binds the provider container (once) and runs the start-up after the first frame.
    QCoro::Task<> attach(ProviderContainer& ref);
    // Binds the container without running start-up; attach does this first. Write-once.
    void bind(ProviderContainer& ref);
    // Forgets the container before it goes. The controller outlives the run's state, and
    // requests cancelled at shutdown still log: nothing may reach the state after this.
    void unbind();
    bool isAttach() const { return _isAttach; }
    // From the start of the orderly exit (or the system restore) on: nothing may change the
    // system settings any more.
    bool isExiting() const { return _exiting || _systemRestored; }
    // Whether a container is bound (attach binds it first).
    bool isBound() const { return _ref != nullptr; }
    // The clock of the controller's timers.
    Clock& clock() const;
    ProviderContainer& ref() const;
    void setHooks(ControllerHooks hooks) { _hooks = ControllerHooks::withDefaults(std::move(hooks)); }
    const ControllerHooks& hooks() const { return _hooks; }
    CoreController& core() const { return _core; }
    GlobalState& state() const { return _state; }
    Debouncer& debouncer() const { return _debouncer; }
    // The core's life: every start, loss and restart goes through it; the core status follows it.
    CoreLife& life() { return _life; }
    const CoreLife& life() const { return _life; }

    // ---- InitControllerExt ----
    QCoro::Task<> _init();
    QCoro::Task<> _initStatus();
    QCoro::Task<> _handleFailedPreference();
    // Shows, once each, what start-up found and set right (a damaged file kept aside).
    void tellStartupNotices();
    // Logs the text and shows it in a message, without waiting for the answer.
    void tellUser(const QString& text);

    // ---- CoreControllerExt ----
    QCoro::Task<> _connectCore();
    QCoro::Task<> _initCore();
    // Starts the core anew; a newer restart supersedes this one. The proxy is started with it
    // when `start` is set, when it runs, or when it ran on a core that was lost.
    QCoro::Task<> restartCore(bool start = false);
    // The core went away on its own (or could not be started or initialised), whatever it was
    // doing: the loss is logged once with `cause` and the proxy counts as stopped. False when
    // there was no live core to lose.
    bool coreLost(const QString& cause);
    // The proxy no longer runs: the run state, the one-second tasks and the traffic are reset
    // without asking the core anything; the system proxy and the tray follow the run state.
    void markCoreLost();
    // False when the core is connected; otherwise restarts it with start and answers true.
    QCoro::Task<bool> tryStartCore();
    // Success carries the TUN state in force; an error means the caller must stop, as the
    // core is being restarted.
    QCoro::Task<Result<bool>> _requestAdmin(bool enableTun);

    // ---- SetupControllerExt ----
    // True when the proxy was started (or stopped) as asked; false when the start failed. The
    // proxy starts only on a core that is running (connected and initialised).
    QCoro::Task<bool> updateStatus(bool isStart, bool isInit = false);
    // A started proxy whose start could not set what it says (its configuration, the desktop
    // proxy) stops again: it must not read as connected. Whoever saw the failure has said it.
    void stopUnsetStart(const QString& what);
    // True when the configuration is in force (applied now, or nothing needed applying);
    // false when applying it failed (the failure has been shown).
    QCoro::Task<bool> applyProfile(bool force = false, std::function<void()> preloadInvoke = {}, bool silence = false);
    void applyProfileDebounce(bool force = false, bool silence = false);
    QCoro::Task<bool> needSetup();
    QCoro::Task<json::Json> getProfile(SetupState setupState, ClashConfig patch);
    // What the final configuration is built from for this setup; none without a profile.
    QCoro::Task<std::optional<MakeRealProfileState>> realProfileState(SetupState setupState, ClashConfig patch);
    void changeMode(Mode mode);
    void updateConfigDebounce();
    void fullSetup();
    void addCheckIp();
    void tryCheckIp();
    QCoro::Task<> _setupConfig(std::function<void()> preloadInvoke);
    // When the profile's file is damaged: a subscription is downloaded again (the download
    // keeps a copy of the damaged file first) and answered; a local profile's file is copied
    // aside and the user told, and none answered. None as well when the file reads.
    QCoro::Task<std::optional<Profile>> replaceDamagedProfile(Profile profile);
    void _fixGlobalGroupProxySelection();
    // Whether a reply of the core names a missing, empty or unreadable configuration file.
    static bool isConfigFileError(const QString& reply);

    // ---- StateControllerExt ----
    SetupParams setupParams() const;
    QString ua() const;
    bool isStart() const;
    Config config() const;
    std::optional<Profile> currentProfile() const;
    std::optional<QString> getSelectedProxyName(const QString& groupName) const;
    bool isMobile() const;
    std::optional<QString> getCurrentGroupName() const;
    QString getRealTestUrl(const std::optional<QString>& testUrl = std::nullopt) const;
    QList<Group> groups() const;
    QList<Group> getCurrentGroups() const;
    int getProxiesColumns() const;

    // ---- CommonControllerExt ----
    QCoro::Task<bool> safeRun(std::function<QCoro::Task<>()> function, SafeRunOptions options = {});
    template <typename T>
    QCoro::Task<std::optional<T>> safeRun(std::function<QCoro::Task<T>()> function, SafeRunOptions options = {})
    {
        auto slot = std::make_shared<std::optional<T>>();
        std::function<QCoro::Task<>()> body = [function, slot]() -> QCoro::Task<> { *slot = co_await function(); };
        co_await safeRun(std::move(body), std::move(options));
        co_return std::move(*slot);
    }
    // `title` names the operation in the log line of a failure.
    QCoro::Task<bool> loadingRun(std::function<QCoro::Task<>()> function, std::optional<LoadingTag> tag = std::nullopt,
        bool silence = false, std::optional<QString> title = std::nullopt);
    QCoro::Task<> updateTraffic();
    void updateRunTime();
    // The main window came on screen (shown from the tray, restored): the one-second tasks,
    // which wait while nobody sees them, go on at once.
    void windowShown();
    bool isWindowShown() const;
    std::function<QCoro::Task<>()> updateTrafficTask();
    std::function<QCoro::Task<>()> updateRunTimeTask();
    void toPage(PageLabel pageLabel);

    // ---- StoreControllerExt ----
    void savePreferencesDebounce();
    // Saves the settings document now. When the file refuses it, the user is told why and the
    // settings go back to the document last stored, so the screen never shows a choice that was
    // not kept.
    QCoro::Task<> savePreferences();
    // At the end of the process: a settings save still waiting for its debounce is written now
    // (the file at once; a changed backup password reaches the keychain if there is time).
    void flushPendingSave();
    // Removes the settings, the database and the profiles folder, then exits. From its start no
    // settings save runs any more, so the document stays gone.
    QCoro::Task<> handleClear();
    bool isCleared() const { return _cleared; }

    // ---- BackupControllerExt ----
    QCoro::Task<> shakingStore();

    // ---- LogsControllerExt ----
    void addLog(const Log& log);
    // Writes the log lines, masked as shown, to the file `pickTarget` names (given the file name
    // to propose); true when written, false when no place was chosen. A write failure throws.
    QCoro::Task<bool> exportLogs(std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickTarget);

    // ---- ProxiesControllerExt ----
    // Never fails: a failure is logged and leaves no groups.
    QCoro::Task<> updateGroups();
    void updateGroupsDebounce();
    // Tells the core the choice (its reply is not examined), then drops or resets connections.
    QCoro::Task<> changeProxy(QString groupName, QString proxyName);
    // One pending change for all groups: the last pair wins; the groups are read again after.
    void changeProxyDebounce(const QString& groupName, const QString& proxyName);
    QCoro::Task<> updateProviders();
    // Both store the choice in the current profile; a refused write throws, the profile as stored.
    [[nodiscard]] QCoro::Task<> updateCurrentGroupName(QString groupName);
    [[nodiscard]] QCoro::Task<> updateCurrentSelectedMap(QString groupName, QString proxyName);
    // The user's choice of a proxy: stored in the profile, and only then sent to the core (after
    // the debounce), so the core never runs a choice the profile does not hold.
    [[nodiscard]] QCoro::Task<> selectProxy(QString groupName, QString proxyName);
    void setDelay(const Delay& delay);
    void addSortNum();
    // In the group "GLOBAL", DIRECT and REJECT give way to the group's first other member,
    // which is then also selected in the core.
    QString _handleGlobalGroupSpecialProxy(const QString& groupName, const QString& proxyName);

    // ---- ProfilesControllerExt ----
    // Downloads every due subscription, one after another; failures are logged and skipped.
    QCoro::Task<> autoUpdateProfiles();
    // Throws when the download fails; the profile's updating flag is cleared in any case.
    QCoro::Task<> updateProfile(Profile profile);
    QCoro::Task<> deleteProfile(qint64 id);
    QCoro::Task<> clearEffect(qint64 id);
    // Never fails.
    QCoro::Task<> _cleanupDuplicateSubscriptionProfiles();
    // These store through the profile list and throw when the database refuses the write
    // (its text says why); the list then shows what is stored, and nothing follows the write.
    [[nodiscard]] QCoro::Task<> setProfileAndAutoApply(Profile profile);
    // Stores the profile and makes it current when there is no current profile.
    [[nodiscard]] QCoro::Task<> putProfile(Profile profile);
    [[nodiscard]] QCoro::Task<> putProfileValue(Profile profile);
    // Runs a write of the user's data that no action awaits (an automatic step); a failure is
    // logged after `what` and told by a notification.
    void storeInBackground(QCoro::Task<> writing, QString what);
    // Tells the user by a notification when `failure` is a write the database refused, for the
    // steps whose other failures are only logged (an automatic update, the sign-out's clean-up);
    // answers whether it told.
    bool tellNotStored(const std::exception_ptr& failure);
    // The reserved id of the signed-in user's subscription profile.
    static constexpr qint64 subscriptionProfileId = 999999;

    // ---- SystemControllerExt ----
    // The orderly exit; ends the process whatever happens, the core with it.
    QCoro::Task<> handleExit();
    // Starts the orderly exit without waiting for it (the system's quit request).
    void requestExit();
    // Puts back the system DNS and turns the system proxy off, both at once; only the first
    // call does anything, a later one waits until it has ended. Every exit path runs it before
    // anything that could hang, and the process waits for it before it ends.
    QCoro::Task<> restoreSystem();
    // Saves the settings document now when a debounced save is still waiting.
    QCoro::Task<> flushPreferences();
    QCoro::Task<> handleBackOrExit();
    void updateTray();
    void updateAutoLaunch();
    void updateSystemProxy();
    void updateTun();
    void updateViewSize(QSizeF size);
    QCoro::Task<> updateLocalIp();
    void updateBrightness();
    void updateSpeedStatistics();
    void backBlock();
    void unBackBlock();
    static constexpr qint64 exitWatchdogMs = 3000;

    // ---- update check ----
    QCoro::Task<> autoCheckUpdate();
    QCoro::Task<> checkUpdateResultHandle(std::optional<QVariantMap> data, bool isUser = false);
    // True when the user chose to download; none when the dialog was dismissed otherwise.
    QCoro::Task<std::optional<bool>> _showUpdateDialog(QString body, QString platform, QString version);

private:
    bool isTrafficWatched() const;
    // A connected core that is not being started or set up. Nothing else is asked anything:
    // a core being started is configured by its start, and a lost one answers nothing.
    bool coreTakesCommands() const;
    void writeConfigFile(const QString& path, const QByteArray& bytes);
    [[nodiscard]] QCoro::Task<> removeProfileValue(qint64 id);
    // The exit's last steps, once: the core and its socket go, the window closes, the process ends.
    void finishExit();
    void endCore();
    // Starts the proxy's run state and one-second tasks on the core of `run`.
    QCoro::Task<> startOn(quint64 run);

    CoreController& _core;
    GlobalState& _state;
    Debouncer& _debouncer;
    CoreLife _life;
    ControllerHooks _hooks;
    ProviderContainer* _ref = nullptr;
    bool _isAttach = false;
    bool _exiting = false;
    bool _exitFinished = false;
    bool _systemRestored = false;
    Completer<void> _systemRestoreEnded;
    bool _cleared = false;
    // The settings document as the file holds it (as loaded, then as last saved).
    std::optional<Config> _storedConfig;
    // The core run of a start by the user whose configuration is still to be applied.
    std::optional<quint64> _unconfiguredStart;
};

inline AppController& appController()
{
    return AppController::instance();
}

} // namespace karvo
