#include "ui/pages/chat/chat_retry_policy.h"

namespace karvo {

namespace {

std::chrono::milliseconds& unit()
{
    static std::chrono::milliseconds value { 1000 };
    return value;
}

} // namespace

ChatRetryPolicy::ChatRetryPolicy(QObject* parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_everyAttemptStartsOver)
            _count = 0;
        Q_EMIT retryDue();
    });
}

bool ChatRetryPolicy::failed()
{
    _timer.stop();
    if (_count >= limit)
        return false;
    ++_count;
    // Counted attempts only: the one that would follow the last counted failure is none.
    if (!_userRetryStartsOver && _count >= limit)
        return false;
    _timer.start(unit() * 2 * _count);
    return true;
}

bool ChatRetryPolicy::userRetry()
{
    if (_count >= limit)
        return false;
    _timer.stop();
    if (_userRetryStartsOver)
        _count = 0;
    return true;
}

void ChatRetryPolicy::cancelPending()
{
    _timer.stop();
}

void ChatRetryPolicy::setDelayUnit(std::chrono::milliseconds value)
{
    unit() = value;
}

std::chrono::milliseconds ChatRetryPolicy::delayUnit()
{
    return unit();
}

} // namespace karvo

#include "moc_chat_retry_policy.cpp"
