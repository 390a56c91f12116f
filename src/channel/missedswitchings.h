#pragma once

#include "switchingtimes.h"

#include <QtGlobal>

class Clock;

// The switchings of one channel that a stretch of seconds without a tick passed over.
struct MissedSwitchings
{
    qint64 count = 0;
    // Seconds since the epoch of the first and the last of them; meaningful with a count.
    qint64 firstSecond = 0;
    qint64 lastSecond = 0;
};

// Every second in [fromSecond, toSecond) that the clock's local time shows as second 00 of the
// given minute past the hour: each one a tick would have switched on.
//
// Counted in a time bounded by the number of changes of the UTC offset in the stretch, not by its
// length: a box without a real-time clock starts in 1970 and is set 56 years forward at time
// synchronisation, and walking that minute by minute stopped the program for 20 s. While the
// offset holds, the minute comes every 3600 s of UTC, so each stretch of one offset is an
// arithmetic progression. The offset changes are looked up in the zone data and checked against
// Clock::localAt(): a change the data does not know of is found by halving, as long as it does
// not change back within the same stretch.
//
// Where the offset changes by whole hours this is what walking the minutes with an hour's step
// after each match gave. Where it changes by part of an hour (Lord Howe Island's half-hour
// daylight saving, a zone moved by 15 minutes), a minute that comes twice within an hour is
// counted twice, as a ticking channel switches twice; and an offset with seconds in it (Monrovia
// until 1972) has its second 00 between UTC's minutes, where the walk never looked.
MissedSwitchings missedSwitchings(const Clock &clock, int minute, qint64 fromSecond,
                                  qint64 toSecond);

// Every second in [fromSecond, toSecond) that the clock's local time shows as one of the times.
// As above, per stretch of one offset: there the times are a progression with the step
// every · 60 s, which the hours and days filter with a period of a week of local time, so whole
// weeks are counted by product and only what is left of a week looked at hour by hour.
MissedSwitchings missedSwitchings(const Clock &clock, const SwitchingTimes &times,
                                  qint64 fromSecond, qint64 toSecond);
