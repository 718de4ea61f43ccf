#pragma once

// The application's one listener of core events, alive while the application's content is:
// it turns the core's events into runtime state (logs, requests, delays, providers), shows
// error lines and core failures to the user, and keeps the core in step with the settings
// (a new profile, a changed setup, the live core settings, the log stream).

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "controller/core_life.h"
#include "core/core_event_manager.h"
#include "providers/holder.h"

namespace karvo {

class AppController;
class ProviderContainer;

class CoreManager final : public QObject, public CoreEventListener
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds eventDebounce { 5000 };
    // A lost core is started again, at most this many times in a row: a core that ran for
    // `stableRun` before it was lost, and any start that is not such a restart (start-up, Quick
    // connect, the status button), starts a new row. The user is told in either case.
    static constexpr int maxRestartsInARow = 3;
    static constexpr std::chrono::milliseconds stableRun { 60'000 };

    // Registers with the event manager and starts watching the settings; the log stream is
    // switched to the open-logs setting at once.
    CoreManager(
        AppController& controller, ProviderContainer& container, CoreEventManager& events, QObject* parent = nullptr);
    ~CoreManager() override;

    // Whether the application is in the foreground; crash messages are shown only then.
    void setIsForeground(std::function<bool()> isForeground) { _isForeground = std::move(isForeground); }

    void onLog(const Log& log) override;
    void onDelay(const Delay& delay) override;
    void onRequest(const TrackerInfo& trackerInfo) override;
    void onLoaded(const QString& providerName) override;
    void onCrash(const QString& message) override;

    // A known complaint about a missing or empty configuration file, not worth showing.
    static bool isConfigFileLog(const QString& payload);
    // A notice about the core, followed by the cause of what happened to it.
    static QString coreNotice(const QString& notice, const QString& cause);

private:
    void setupStateChanged();
    // The core's log stream is open while the setting asks for logs, hidden in the tray too:
    // the log page shows what was collected meanwhile.
    void openLogsChanged();
    // Starts a lost core again, or gives up after too many losses in a row (and ends what is
    // left of the core); the user is told either way, with the cause.
    void coreLost(CoreLifeState moment, const QString& cause);
    void lifeChanged(CoreLifeState state);
    QCoro::Task<> restart();

    AppController& _controller;
    ProviderContainer& _container;
    CoreEventManager& _events;
    std::function<bool()> _isForeground;
    std::optional<qint64> _profileId;
    std::unique_ptr<Derived<bool>> _openLogs;
    int _restartsInARow = 0;
    // While this manager itself starts the core again: that start continues the row.
    bool _restarting = false;
    std::optional<qint64> _runningSinceMs;
};

} // namespace karvo
