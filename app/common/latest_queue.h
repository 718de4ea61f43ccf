#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"

namespace karvo {

// Runs changes of one kind one after another, the last one winning: a change asked for while
// another runs waits for it, and a newer one replaces a change still waiting. So a quick on,
// off, on of the system proxy ends with the last state, never with an earlier command that
// happened to finish late. The queue must outlive the changes it runs.
class LatestQueue
{
public:
    // A change; true when it was carried out.
    using Job = std::function<QCoro::Task<bool>()>;

    explicit LatestQueue(QString name);
    LatestQueue(const LatestQueue&) = delete;
    LatestQueue& operator=(const LatestQueue&) = delete;

    // Completes once the change has run, or once the change that replaced it has; answers that
    // change's result. A change that throws counts as not carried out (the error is logged).
    QCoro::Task<bool> submit(Job job);

    bool isIdle() const { return !_running; }

private:
    struct Pending
    {
        Job job;
        Completer<bool> done;
    };

    QCoro::Task<bool> runGuarded(Job job);
    QCoro::Task<> drain();

    QString _name;
    bool _running = false;
    std::optional<Pending> _pending;
};

} // namespace karvo
