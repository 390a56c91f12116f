#pragma once

#include <QtGlobal>

#include <time.h>

// Nanoseconds since the epoch on CLOCK_REALTIME, the clock that the seconds are judged by; the
// timing device library stamps its calls with the same clock.
inline qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline constexpr qint64 kNsPerSecond = 1'000'000'000;
inline constexpr double kNsPerMs = 1e6;
