#include "missedswitchings.h"

#include "clock.h"

namespace {
constexpr qint64 kHour = 3600;

qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return a / b + (a % b > 0 ? 1 : 0);
}

int offsetAt(const Clock &clock, qint64 second)
{
    return clock.localAt(second * 1000).offsetFromUtc();
}

// The end of the stretch from `from` (exclusive) within which the offset stays `offset`, no
// later than `limit`.
qint64 offsetHoldsUntil(const Clock &clock, qint64 from, int offset, qint64 limit)
{
    qint64 until = limit;
    if (const std::optional<qint64> change = clock.nextOffsetChange(from * 1000)) {
        // Zones change offset on whole seconds.
        const qint64 second = ceilDiv(*change, 1000);
        if (second > from && second < until)
            until = second;
    }
    if (until - 1 > from && offsetAt(clock, until - 1) != offset) {
        // The data missed a change: it lies after `same` and no later than `other`.
        qint64 same = from;
        qint64 other = until - 1;
        while (other - same > 1) {
            const qint64 middle = same + (other - same) / 2;
            (offsetAt(clock, middle) == offset ? same : other) = middle;
        }
        until = other;
    }
    return until;
}
} // namespace

MissedSwitchings missedSwitchings(const Clock &clock, int minute, qint64 fromSecond,
                                  qint64 toSecond)
{
    MissedSwitchings missed;
    qint64 from = fromSecond;
    while (from < toSecond) {
        const int offset = offsetAt(clock, from);
        const qint64 until = offsetHoldsUntil(clock, from, offset, toSecond);
        // Local second s + offset is second 00 of the minute when it lies that far into an hour.
        const qint64 due = floorMod(minute * 60LL - offset, kHour);
        const qint64 first = from + floorMod(due - from, kHour);
        if (first < until) {
            const qint64 count = (until - 1 - first) / kHour + 1;
            if (missed.count == 0)
                missed.firstSecond = first;
            missed.lastSecond = first + (count - 1) * kHour;
            missed.count += count;
        }
        from = until;
    }
    return missed;
}
