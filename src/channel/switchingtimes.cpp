#include "switchingtimes.h"

namespace {
qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}
} // namespace

int hourOfWeek(qint64 localSecond)
{
    // The epoch fell on a Thursday: three days after a Monday.
    return int(floorMod(localSecond + 3 * 86400, kSecondsPerWeek) / 3600);
}

bool switchesInHour(const SwitchingTimes &times, int hourOfWeek)
{
    return ((times.days >> (hourOfWeek / 24)) & 1u) && ((times.hours >> (hourOfWeek % 24)) & 1u);
}

bool firesAtLocal(const SwitchingTimes &times, qint64 localSecond)
{
    return floorMod(localSecond, times.step()) == times.phase() &&
           floorMod(localSecond, 3600) >= times.firstInHour() &&
           switchesInHour(times, hourOfWeek(localSecond));
}
