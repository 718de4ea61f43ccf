#include "common/snowflake.h"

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
    // A wall clock set back must neither stop ids nor repeat them: the ids go on from the last
    // one, borrowing milliseconds ahead until the clock has caught up.
    const bool behind = now < _lastTimestamp;
    if (now <= _lastTimestamp) {
        now = _lastTimestamp;
        _sequence = (_sequence + 1) & sequenceMask;
        if (_sequence == 0) {
            if (behind)
                now = _lastTimestamp + 1;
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
