#include "nextswitching.h"

#include "missedswitchings.h"
#include "triggertest.h"

std::optional<qint64> nextSwitchingSecond(QStringView minuteText, qint64 fromMsecs,
                                          const Clock &clock)
{
    const std::optional<int> minute = triggerMinute(minuteText);
    if (!minute)
        return std::nullopt;
    // The first of the switchings a gap from now on would pass over; three hours cover an hour
    // skipped by a daylight-saving change.
    const qint64 fromSecond = (fromMsecs + 999) / 1000;
    const MissedSwitchings ahead =
        missedSwitchings(clock, *minute, fromSecond, fromSecond + 3 * 3600);
    return ahead.count > 0 ? std::optional(ahead.firstSecond) : std::nullopt;
}
