#pragma once

#include <vector>

#include <QList>
#include <QObject>
#include <QString>

#include "core/core_records.h"
#include "models/core_data.h"

namespace karvo {

struct CoreEvent;

// Receives the core's pushed events, each decoded for its type.
class CoreEventListener
{
public:
    virtual ~CoreEventListener() = default;

    virtual void onLog(const Log& log) = 0;
    virtual void onDelay(const Delay& delay) = 0;
    virtual void onRequest(const TrackerInfo& trackerInfo) = 0;
    virtual void onLoaded(const QString& providerName) = 0;
    virtual void onCrash(const QString& message) = 0;
};

// Delivers every core event to the registered listeners, asynchronously and in the order the
// events were sent. A listener that fails on one event does not keep the others from it.
class CoreEventManager : public QObject
{
public:
    static CoreEventManager& instance();

    explicit CoreEventManager(QObject* parent = nullptr);
    ~CoreEventManager() override;

    // Dropped once disposed.
    void sendEvent(const CoreEvent& event);
    void addListener(CoreEventListener* listener);
    void removeListener(CoreEventListener* listener);
    // The first call ends delivery for good: pending events are dropped, listeners forgotten.
    void dispose();
    bool isDisposed() const { return _isDisposed; }

private:
    void dispatch(const CoreEvent& event);
    static void deliver(CoreEventListener& listener, const CoreEvent& event);

    QList<CoreEventListener*> _listeners;
    // Sent, not yet delivered.
    std::vector<CoreEvent> _queued;
    bool _isDisposed = false;
};

inline CoreEventManager& coreEventManager()
{
    return CoreEventManager::instance();
}

} // namespace karvo
