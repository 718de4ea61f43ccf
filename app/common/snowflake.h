#pragma once

#include <mutex>

#include <QtGlobal>

#include "common/clock.h"

namespace karvo {

// 64-bit ids that grow with time: milliseconds since 2024-01-01 UTC in bits 22 and up, the
// worker number in bits 12-21 and a per-millisecond sequence in bits 0-11.
class Snowflake
{
public:
    static constexpr qint64 epochMs = 1'704'067'200'000; // 2024-01-01T00:00:00Z
    static constexpr qint64 workerId = 1;

    explicit Snowflake(const Clock& clock = Clock::system());

    // Thread-safe; every id is greater than the one before, even when the clock went back.
    // Waits for the next millisecond once 4096 ids were given in this one.
    qint64 id();

private:
    const Clock& _clock;
    std::mutex _mutex;
    qint64 _lastTimestamp = -1;
    qint64 _sequence = 0;
};

Snowflake& snowflake();

} // namespace karvo
