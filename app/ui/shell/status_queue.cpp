#include "ui/shell/status_queue.h"

#include "common/print.h"

namespace karvo {

StatusQueue::StatusQueue(Clock& clock, QObject* parent)
    : QObject(parent)
    , _clock(clock)
{ }

StatusQueue::~StatusQueue()
{
    for (const auto& [id, timer] : _timers)
        _clock.cancel(timer);
}

QString StatusQueue::message(const QString& text, std::shared_ptr<const CommonMessage::Action> actionState)
{
    CommonMessage message = CommonMessage::make(text);
    message.actionState = std::move(actionState);
    const QString id = message.id;
    _queue.enqueue(std::move(message));
    commonPrint().log(QStringLiteral("message: ") + text);
    _processQueue();
    return id;
}

void StatusQueue::_processQueue()
{
    if (_processing || _queue.isEmpty())
        return;
    _processing = true;
    CommonMessage next = _queue.dequeue();
    const QString id = next.id;
    const qint64 duration = next.duration.count();
    _shown.append(std::move(next));
    _timers[id] = _clock.callLater(duration, this, [this, id] { _removeMessage(id); });
    Q_EMIT shownChanged();
}

void StatusQueue::_removeMessage(const QString& id)
{
    if (const auto it = _timers.find(id); it != _timers.end()) {
        _clock.cancel(it->second);
        _timers.erase(it);
    }
    _shown.removeIf([&id](const CommonMessage& message) { return message.id == id; });
    _processing = false;
    Q_EMIT shownChanged();
    _processQueue();
}

void StatusQueue::_cancelMessage(const QString& id)
{
    _queue.removeIf([&id](const CommonMessage& message) { return message.id == id; });
    if (_timers.contains(id))
        _removeMessage(id);
}

} // namespace karvo

#include "moc_status_queue.cpp"
