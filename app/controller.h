#pragma once

// The central controller through which the interface and the managers act on the
// application. Its operations are grouped by area, one source file per group: start-up
// (controller.cpp), the core connection (controller_core.cpp), applying profiles, start and
// stop (controller_setup.cpp), the guarded runners, store and logs (controller_common.cpp),
// groups and selections (controller_proxies.cpp), profiles (controller_profiles.cpp) and
// system integration (controller_system.cpp).

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/json.h"
#include "core/core_messages.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/common.h"
#include "models/config.h"
#include "models/core_data.h"
#include "models/profile.h"
#include "models/view_state.h"
#include "state.h"

namespace karvo {

class CoreController;
class Debouncer;
class ProviderContainer;

// What the controller calls on parts of the application that live elsewhere: the account
// client, the window, launch at login and the application's own exit. Each has a stand-in
// that does nothing (or only logs) until the real service is plugged in at start-up.
struct ControllerHooks
{
    // Clears the signed-in user's and the subscription information.
    std::function<void()> clearAccountInfo;
    std::function<QCoro::Task<>()> loadSavedToken;
    // Launch at login: none when the platform has no such service.
    std::function<QCoro::Task<>(bool isAutoLaunch)> updateAutoLaunch;
    // The main window: none when there is no window service.
    std::function<QCoro::Task<>()> showWindow;
    std::function<QCoro::Task<>()> hideWindow;
    // Administrator rights for the core (TUN).
    std::function<QCoro::Task<AuthorizeCode>()> authorizeCore;
    // Ends the application (closes the window).
    std::function<QCoro::Task<>()> exitApp;
    // Removes a file or folder outside the core (the database file).
    std::function<void(const QString& path)> deletePath;
    // Stores a profile through the profile list (the database's profiles notifier); the
    // stand-in changes only the list in memory.
    std::function<void(const Profile& profile)> putProfile;

    static ControllerHooks withDefaults(ControllerHooks hooks);
};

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
    bool isAttach() const { return _isAttach; }
    ProviderContainer& ref() const;
    void setHooks(ControllerHooks hooks) { _hooks = ControllerHooks::withDefaults(std::move(hooks)); }
    CoreController& core() const { return _core; }
    GlobalState& state() const { return _state; }

    // ---- InitControllerExt ----
    QCoro::Task<> _init();
    QCoro::Task<> _initStatus();
    QCoro::Task<> _handleFailedPreference();

    // ---- CoreControllerExt ----
    QCoro::Task<> _connectCore();
    QCoro::Task<> _initCore();
    QCoro::Task<> restartCore(bool start = false);
    // False when the core is connected; otherwise restarts it with start and answers true.
    QCoro::Task<bool> tryStartCore();
    // Success carries the TUN state in force; an error means the caller must stop, as the
    // core is being restarted.
    QCoro::Task<Result<bool>> _requestAdmin(bool enableTun);

    // ---- SetupControllerExt ----
    // True when the proxy was started (or stopped) as asked; false when the start failed.
    QCoro::Task<bool> updateStatus(bool isStart, bool isInit = false);
    // True when the configuration is in force (applied now, or nothing needed applying);
    // false when applying it failed (the failure has been shown).
    QCoro::Task<bool> applyProfile(bool force = false, std::function<void()> preloadInvoke = {}, bool silence = false);
    void applyProfileDebounce(bool force = false, bool silence = false);
    QCoro::Task<bool> needSetup();
    QCoro::Task<json::Json> getProfile(SetupState setupState, ClashConfig patch);
    void changeMode(Mode mode);
    void updateConfigDebounce();
    void fullSetup();
    void addCheckIp();
    void tryCheckIp();
    QCoro::Task<> _setupConfig(std::function<void()> preloadInvoke);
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
    QCoro::Task<bool> loadingRun(
        std::function<QCoro::Task<>()> function, std::optional<LoadingTag> tag = std::nullopt, bool silence = false);
    QCoro::Task<> updateTraffic();
    void updateRunTime();
    std::function<QCoro::Task<>()> updateTrafficTask();
    std::function<QCoro::Task<>()> updateRunTimeTask();
    void toPage(PageLabel pageLabel);

    // ---- StoreControllerExt ----
    void savePreferencesDebounce();
    QCoro::Task<> handleClear();

    // ---- BackupControllerExt ----
    QCoro::Task<> shakingStore();

    // ---- LogsControllerExt ----
    void addLog(const Log& log);
    // Writes the logs to `target`; the save dialog that picks it belongs to the interface.
    QCoro::Task<bool> exportLogs(
        std::function<QCoro::Task<bool>(QString tempPath, QString suggestedName)> saveFileWithPath);

    // ---- ProxiesControllerExt (the part the setup needs) ----
    QCoro::Task<> updateGroups();
    QCoro::Task<> updateProviders();
    void updateCurrentGroupName(const QString& groupName);
    void updateCurrentSelectedMap(const QString& groupName, const QString& proxyName);

    // ---- ProfilesControllerExt (the part start-up needs) ----
    QCoro::Task<> autoUpdateProfiles();
    QCoro::Task<> _cleanupDuplicateSubscriptionProfiles();
    // Stores a profile through the profile list.
    void putProfileValue(const Profile& profile);

    // ---- SystemControllerExt (the part start-up needs) ----
    void updateTray();
    QCoro::Task<> handleExit();
    QCoro::Task<> autoCheckUpdate();

private:
    void writeConfigFile(const QString& path, const QString& text);

    CoreController& _core;
    GlobalState& _state;
    Debouncer& _debouncer;
    ControllerHooks _hooks;
    ProviderContainer* _ref = nullptr;
    bool _isAttach = false;
};

inline AppController& appController()
{
    return AppController::instance();
}

} // namespace karvo
