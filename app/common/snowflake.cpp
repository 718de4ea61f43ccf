#include "common/snowflake.h"

#include "common/error.h"

namespace karvo {

namespace {
constexpr qint64 sequenceMask = 0xFFF;
constexpr int workerShift = 12;
constexpr int timestampShift = 22;
} // namespace

Snowflake::Snowflake(const Clock& clock)
    : _clock(clock)
{ }

qint64 Snowflake::id()
{
    const std::lock_guard lock(_mutex);
    qint64 now = _clock.nowMs();
    if (now < _lastTimestamp) {
        throw KarvoError(QStringLiteral("Clock moved backwards. Refusing to generate id for %1 milliseconds")
                             .arg(_lastTimestamp - now));
    }
    if (now == _lastTimestamp) {
        _sequence = (_sequence + 1) & sequenceMask;
        if (_sequence == 0) {
            while (now <= _lastTimestamp)
                now = _clock.nowMs();
        }
    } else {
        _sequence = 0;
    }
    _lastTimestamp = now;
    return ((now - epochMs) << timestampShift) | (workerId << workerShift) | _sequence;
}

Snowflake& snowflake()
{
    static Snowflake instance;
    return instance;
}

} // namespace karvo
