#include "nextswitching.h"

#include "clock.h"
#include "triggertest.h"

#include <QDateTime>

bool minuteTextCanMatch(QStringView minuteText)
{
    for (int minute = 0; minute < 60; ++minute) {
        if (triggerMatches(minuteText, minute, 0))
            return true;
    }
    return false;
}

std::optional<qint64> nextSwitchingSecond(QStringView minuteText, qint64 fromMsecs,
                                          const Clock &clock)
{
    if (!minuteTextCanMatch(minuteText))
        return std::nullopt;
    // Second 00 of a local minute is a multiple of 60 since the epoch (offsets are whole
    // minutes). Three hours cover an hour skipped by a daylight-saving change.
    const qint64 firstSecond = (fromMsecs + 999) / 1000;
    for (qint64 second = (firstSecond + 59) / 60 * 60, steps = 0; steps < 3 * 60;
         second += 60, ++steps) {
        if (triggerMatches(minuteText, clock.localAt(second * 1000).time()))
            return second;
    }
    return std::nullopt;
}
