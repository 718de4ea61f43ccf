#pragma once

// What the application root does besides drawing: the second half of start-up after the first
// frame, the periodic profile updates, the service initialisation, the connectivity callback
// and the orderly tear-down. The root widget owns one and calls it; no widget is needed here.

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/clock.h"

namespace karvo {

class AppController;
class ProviderContainer;

class ApplicationState : public QObject
{
    Q_OBJECT

public:
    // The profile updates run again this long after the previous run has finished.
    static constexpr qint64 autoUpdateIntervalMs = 20 * 60 * 1000;
    // However the tear-down goes, the process ends this long after it began.
    static constexpr qint64 exitWatchdogMs = 3000;

    struct Hooks
    {
        // Whether the root navigator has a context to attach to.
        std::function<bool()> hasContext;
        std::function<QCoro::Task<>()> attach;
        std::function<QCoro::Task<>()> autoUpdateProfiles;
        // The account client's service discovery.
        std::function<QCoro::Task<>()> initApp;
        std::function<QCoro::Task<>()> destroyCore;
        // Puts back the system proxy and DNS; runs first, as stopping the core may hang.
        std::function<QCoro::Task<>()> restoreSystem;
        // The orderly exit; it ends the process.
        std::function<QCoro::Task<>()> handleExit;
        // Ends the process at once with exit code 0.
        std::function<void()> exitProcess;
        std::function<QCoro::Task<>()> updateLocalIp;
        std::function<void()> addCheckIp;
    };

    // The hooks over the application controller bound to `container`.
    static Hooks forController(AppController& controller, ProviderContainer& container);

    explicit ApplicationState(Hooks hooks, Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~ApplicationState() override;

    // After the first frame: attach the controller, then arm the profile updates and start
    // the service initialisation. A failing attach starts neither, and is passed on.
    QCoro::Task<> onFirstFrame();

    // Arms the one-shot profile-update timer; its run re-arms it once finished.
    void _autoUpdateProfilesTask();
    // Starts the service initialisation without waiting; a failure is only logged.
    void _initServiceAsync();

    // Given the names of the current connection kinds ("wifi", "vpn", ...).
    void onConnectivityChanged(const QStringList& kinds);

    // The tear-down: cancels the timer, stops the core, then runs the orderly exit. Runs once;
    // later calls wait for nothing and change nothing.
    QCoro::Task<> dispose();

    bool hasAutoUpdateTimer() const { return _autoUpdateTimer.has_value(); }
    bool lastHasVpn() const { return _lastHasVpn; }
    bool isDisposing() const { return _disposing; }

private:
    QCoro::Task<> runAutoUpdate();

    Hooks _hooks;
    Clock& _clock;
    std::optional<Clock::TimerId> _autoUpdateTimer;
    bool _lastHasVpn = false;
    bool _disposing = false;
};

} // namespace karvo
