#include "core/core_event_manager.h"

#include <utility>

#include "common/error.h"
#include "common/print.h"
#include "common/process_services.h"
#include "core/core_messages.h"

namespace karvo {

CoreEventManager& CoreEventManager::instance()
{
    static CoreEventManager* const manager = ProcessServices::keep(std::make_unique<CoreEventManager>());
    return *manager;
}

CoreEventManager::CoreEventManager(QObject* parent)
    : QObject(parent)
{ }

CoreEventManager::~CoreEventManager() = default;

void CoreEventManager::sendEvent(const CoreEvent& event)
{
    if (_isDisposed)
        return;
    // After the sender has returned, in order. A busy core sends a thousand log lines a second,
    // mostly many in one read: those sent before the queue is delivered go with it, rather than
    // each waking the event loop on its own.
    _queued.push_back(event);
    if (_queued.size() > 1)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (const CoreEvent& queued : std::exchange(_queued, {}))
                dispatch(queued);
        },
        Qt::QueuedConnection);
}

void CoreEventManager::addListener(CoreEventListener* listener)
{
    if (_isDisposed || listener == nullptr || _listeners.contains(listener))
        return;
    _listeners.append(listener);
}

void CoreEventManager::removeListener(CoreEventListener* listener)
{
    _listeners.removeAll(listener);
}

void CoreEventManager::dispose()
{
    if (_isDisposed)
        return;
    _isDisposed = true;
    _listeners.clear();
    _queued.clear();
}

void CoreEventManager::dispatch(const CoreEvent& event)
{
    const QList<CoreEventListener*> snapshot = _listeners;
    for (CoreEventListener* listener : snapshot) {
        if (_isDisposed)
            return;
        // A listener removed by an earlier one during this event may already be gone.
        if (!_listeners.contains(listener))
            continue;
        try {
            deliver(*listener, event);
        } catch (...) {
            // A malformed payload or a failing listener costs that listener this one event.
            commonPrint().log(
                QStringLiteral("core %1 event ===> ").arg(enumText(event.type)) + errorText(std::current_exception()),
                LogLevel::warning);
        }
    }
}

void CoreEventManager::deliver(CoreEventListener& listener, const CoreEvent& event)
{
    switch (event.type) {
    case CoreEventType::log:
        listener.onLog(json::fromJson<Log>(event.data));
        break;
    case CoreEventType::delay:
        listener.onDelay(json::fromJson<Delay>(event.data));
        break;
    case CoreEventType::request:
        listener.onRequest(json::fromJson<TrackerInfo>(event.data));
        break;
    case CoreEventType::loaded:
        listener.onLoaded(json::fromJson<QString>(event.data));
        break;
    case CoreEventType::crash:
        listener.onCrash(json::fromJson<QString>(event.data));
        break;
    }
}

} // namespace karvo
