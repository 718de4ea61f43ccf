#include "controller/core_life.h"

#include "common/print.h"

namespace karvo {

QString lifeStateName(CoreLifeState state)
{
    switch (state) {
    case CoreLifeState::stopped:
        return QStringLiteral("stopped");
    case CoreLifeState::starting:
        return QStringLiteral("starting");
    case CoreLifeState::settingUp:
        return QStringLiteral("setting up");
    case CoreLifeState::running:
        return QStringLiteral("running");
    case CoreLifeState::lost:
        return QStringLiteral("lost");
    case CoreLifeState::givenUp:
        return QStringLiteral("given up");
    }
    return {};
}

CoreLife::CoreLife(QObject* parent)
    : QObject(parent)
{
    _settled.complete();
}

bool CoreLife::isLive(quint64 run) const
{
    return run == _run && (inTransition() || _state == CoreLifeState::running);
}

bool CoreLife::inTransition() const
{
    return _state == CoreLifeState::starting || _state == CoreLifeState::settingUp;
}

quint64 CoreLife::begin()
{
    ++_run;
    if (_settled.isCompleted())
        _settled = Completer<void>();
    setState(CoreLifeState::starting);
    return _run;
}

bool CoreLife::connected(quint64 run)
{
    if (!isLive(run) || _state != CoreLifeState::starting)
        return false;
    setState(CoreLifeState::settingUp);
    return true;
}

bool CoreLife::setUp(quint64 run)
{
    if (!isLive(run))
        return false;
    setState(CoreLifeState::running);
    return true;
}

bool CoreLife::lose(const QString& cause)
{
    if (!isLive(_run))
        return false;
    const CoreLifeState moment = _state;
    // Whatever the lost run was still doing is stale from here on.
    ++_run;
    commonPrint().log(
        QStringLiteral("KarvoCore was lost while %1: %2").arg(lifeStateName(moment), cause), LogLevel::error);
    setState(CoreLifeState::lost);
    Q_EMIT lost(moment, cause);
    return true;
}

void CoreLife::giveUp()
{
    if (_state == CoreLifeState::lost)
        setState(CoreLifeState::givenUp);
}

void CoreLife::stop()
{
    ++_run;
    setState(CoreLifeState::stopped);
}

QCoro::Task<> CoreLife::settled()
{
    // A new start may begin as the last one settles: wait for that one too.
    while (inTransition()) {
        Completer<void> settled = _settled;
        co_await settled.future();
    }
}

void CoreLife::setState(CoreLifeState state)
{
    if (_state == state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
    if (!inTransition())
        safeCompleter(_settled);
}

} // namespace karvo

#include "moc_core_life.cpp"
