#include "clock.h"

#include <chrono>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

std::optional<qint64> nextTransitionAfter(const QTimeZone &zone, qint64 msecsSinceEpoch)
{
    if (!zone.isValid() || !zone.hasTransitions())
        return std::nullopt;
    const QTimeZone::OffsetData next =
        zone.nextTransition(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc()));
    if (!next.atUtc.isValid())
        return std::nullopt;
    return next.atUtc.toMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMs() const
{
#ifdef Q_OS_LINUX
    // The monotonic clock stops while the computer sleeps; a device switched on before a sleep
    // stays on through it, so its on-time counts the sleep as well.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#else
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}
