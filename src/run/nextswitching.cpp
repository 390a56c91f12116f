#include "nextswitching.h"

#include "missedswitchings.h"
#include "pauseend.h"
#include "triggertest.h"

#include <algorithm>

std::optional<qint64> nextSwitchingSecond(QStringView minuteText, qint64 fromMsecs,
                                          const Clock &clock)
{
    return nextSwitchingSecond(minuteText, ScheduleKeys(), fromMsecs, clock);
}

std::optional<qint64> nextSwitchingSecond(QStringView minuteText, const ScheduleKeys &keys,
                                          qint64 fromMsecs, const Clock &clock)
{
    const std::optional<int> minute = triggerMinute(minuteText);
    if (!minute)
        return std::nullopt;
    const std::optional<qint64> resumes = resumesAt(clock, keys.paused);
    if (!resumes)
        return std::nullopt;
    // The first of the switchings a gap from now on would pass over; three hours cover an hour
    // skipped by a daylight-saving change, and when the hours or days leave those out, eight
    // days cover a week and such an hour.
    const qint64 fromSecond = std::max((fromMsecs + 999) / 1000, *resumes);
    const SwitchingTimes times = SwitchingTimes::of(*minute, keys);
    for (const qint64 ahead : {3 * 3600, 8 * 86400}) {
        const MissedSwitchings found =
            missedSwitchings(clock, times, fromSecond, fromSecond + ahead);
        if (found.count > 0)
            return found.firstSecond;
    }
    return std::nullopt;
}
