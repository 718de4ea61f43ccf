#pragma once

// The life of the core as the application sees it, in one place. Every start of the core is a
// run with its own number; the steps of a start (connecting, initialising, starting the proxy)
// act only while their run is still the current one, so a core lost half-way can never be
// taken for a working one. A loss ends the run at once, whatever it was doing, and is told
// once, with its cause.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"

namespace karvo {

enum class CoreLifeState
{
    stopped, // no core: not started yet, or shut down by the application
    starting, // the process is started; waiting for its connection
    settingUp, // connected; being initialised
    running, // connected and initialised: the proxy may run on it
    lost, // went away on its own; a restart may follow
    givenUp, // lost too often in a row; not started again until asked
};

QString lifeStateName(CoreLifeState state);

class CoreLife : public QObject
{
    Q_OBJECT

public:
    explicit CoreLife(QObject* parent = nullptr);

    CoreLifeState state() const { return _state; }
    // The number of the current run; a new start makes a new one.
    quint64 run() const { return _run; }
    // Whether `run` is the current run and its core is alive (starting, setting up or running).
    bool isLive(quint64 run) const;
    bool isRunning(quint64 run) const { return run == _run && _state == CoreLifeState::running; }
    bool isRunning() const { return _state == CoreLifeState::running; }
    // Starting or setting up: it will be running or lost soon.
    bool inTransition() const;

    // A new run begins: the steps of every earlier run become stale.
    quint64 begin();
    // The core of `run` has connected; false when that run is no longer live.
    bool connected(quint64 run);
    // The core of `run` is initialised; false when that run is no longer live.
    bool setUp(quint64 run);
    // The core went away on its own, or could not be started or initialised. Logged once with
    // `cause` and reported by `lost`; false (and nothing else happens) when no live core was
    // there to lose: the application shut it down, or the loss was already told.
    bool lose(const QString& cause);
    // After a loss: no restart follows.
    void giveUp();
    // The application shuts the core down (at exit).
    void stop();

    // Whether the user wants the proxy running: a core started again after a loss starts it
    // again.
    bool startWanted() const { return _startWanted; }
    void setStartWanted(bool wanted) { _startWanted = wanted; }

    // Resolves once the current start has ended, running or not.
    QCoro::Task<> settled();

Q_SIGNALS:
    void stateChanged(CoreLifeState state);
    // A live core was lost while in `moment`.
    void lost(CoreLifeState moment, const QString& cause);

private:
    void setState(CoreLifeState state);

    CoreLifeState _state = CoreLifeState::stopped;
    quint64 _run = 0;
    bool _startWanted = false;
    Completer<void> _settled;
};

} // namespace karvo
