#pragma once

#include <QtGlobal>

class Clock;

// Stretches of one UTC offset, for the counts and searches that must not walk a gap second by
// second.

// Seconds east of UTC at an instant (seconds since the epoch), as the clock's localAt() says.
int offsetAt(const Clock &clock, qint64 second);

// The end of the stretch from `from` (exclusive) within which the offset stays `offset`, no
// later than `limit`. The offset changes are looked up in the zone data and checked against
// Clock::localAt(): a change the data does not know of is found by halving, as long as it does
// not change back within the same stretch.
qint64 offsetHoldsUntil(const Clock &clock, qint64 from, int offset, qint64 limit);
