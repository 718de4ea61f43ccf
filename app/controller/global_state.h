#pragma once

// The process-wide state that is not kept in the state holders: when the proxy was started,
// the one-second update loop that runs while it runs, start-up markers, package information
// and platform colours, the setup the core was last configured with, the ways of talking to
// the user outside a page, and the evaluation of override scripts.

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "common/clock.h"
#include "common/json_fwd.h"
#include "controller/app_messages.h"
#include "models/view_state.h"

namespace karvo {

class CoreController;
class ScriptEngine;

struct PackageInfo
{
    QString appName;
    QString version;

    bool operator==(const PackageInfo&) const = default;
};

class GlobalState : public QObject
{
    Q_OBJECT

public:
    using UpdateTask = std::function<QCoro::Task<>()>;

    static constexpr qint64 updateIntervalMs = 1000;

    static GlobalState& instance();

    explicit GlobalState(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~GlobalState() override;

    // ---- wiring (the process-wide object uses the process-wide services) ----
    void setCoreController(CoreController* controller) { _coreController = controller; }
    CoreController& coreController() const;
    // The interface's message layer; a headless stand-in until one is installed.
    void setMessages(std::shared_ptr<AppMessages> messages);
    AppMessages& messages() const { return *_messages; }
    ScriptEngine& scriptEngine();

    // ---- fields ----
    bool isPreRelease = true;
    // Write-once: set by start-up.
    const std::optional<QString>& coreSHA256() const { return _coreSHA256; }
    void setCoreSHA256(QString value);
    const std::optional<PackageInfo>& packageInfo() const { return _packageInfo; }
    void setPackageInfo(PackageInfo info);
    std::optional<QColor> accentColor;
    // The primary colour of the platform's dynamic palette, when it has one.
    std::optional<QColor> corePalette;
    bool needInitStatus = true;
    // When the proxy was started, in milliseconds since the epoch; none while it is stopped.
    const std::optional<qint64>& startTime() const { return _startTime; }
    // How long the proxy has run, from the monotonic clock: setting the wall clock back
    // neither stops the proxy counting as started nor makes the time negative.
    std::optional<qint64> runTimeMs() const;
    // The proxy counts as started from now (a repeated call keeps the first start), or no more.
    void markStarted();
    void clearStarted();
    QList<UpdateTask> updateTasks;
    std::optional<SetupState> lastSetupState;
    // What start-up found and set right before there was an interface to say it in (a damaged
    // file kept aside); said once, as soon as the controller is attached.
    QStringList startupNotices;

    // ---- the proxy's run state and the one-second loop ----
    bool isStart() const;
    QCoro::Task<> handleStart(std::optional<QList<UpdateTask>> tasks = std::nullopt);
    // `reachCore` false: no core is running to be told (one being started is set up by its
    // start), so only the run state and the loop stop.
    QCoro::Task<> handleStop(bool reachCore = true);
    // Runs the tasks now and again one second after each run has finished, until stopped.
    QCoro::Task<> startUpdateTasks(std::optional<QList<UpdateTask>> tasks = std::nullopt);
    QCoro::Task<> executorUpdateTask();
    void stopUpdateTasks();
    bool isUpdateTimerPending() const { return _updateTimer.has_value(); }
    bool isUpdateRunning() const { return _updateRunning; }
    // Whether anyone sees what the loop updates (a shown window, the tray's speeds); while
    // nobody does, the loop waits after its run until resumeUpdateTasks(). None: always.
    void setUpdatesWatched(std::function<bool()> watched) { _updatesWatched = std::move(watched); }
    // Runs a waiting loop again at once.
    void resumeUpdateTasks();
    bool isUpdateParked() const { return _updateParked; }

    // ---- talking to the user ----
    void showNotifier(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState = {});
    QCoro::Task<std::optional<bool>> showMessage(std::optional<QString> title, QString message);
    // A message about the user's data: it stays above whatever opens after it until closed.
    QCoro::Task<std::optional<bool>> showDataMessage(QString message);
    // Fails when there is no interface to show it in.
    QCoro::Task<QVariant> showCommonDialog(
        AppMessages::ChildBuilder child, std::optional<bool> dismissible = std::nullopt, bool filter = true);

    // ---- override scripts ----
    // Runs the script's `main` on the configuration: the map it answers, or the configuration
    // unchanged when it answers no map. Throws the script's "ERROR: ..." text.
    QCoro::Task<json::Json> handleEvaluate(QString script, json::Json config);

private:
    Clock& _clock;
    CoreController* _coreController = nullptr;
    std::shared_ptr<AppMessages> _messages;
    std::unique_ptr<ScriptEngine> _scriptEngine;
    std::optional<QString> _coreSHA256;
    std::optional<PackageInfo> _packageInfo;
    std::optional<qint64> _startTime;
    std::optional<qint64> _startSteadyMs;
    std::optional<Clock::TimerId> _updateTimer;
    bool _updateRunning = false;
    // Whether the loop should go on after the current run; a stop clears it mid-run.
    bool _updateWanted = false;
    std::function<bool()> _updatesWatched;
    bool _updateParked = false;
};

inline GlobalState& globalState()
{
    return GlobalState::instance();
}

} // namespace karvo
