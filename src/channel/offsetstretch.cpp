#include "offsetstretch.h"

#include "clock.h"

namespace {
qint64 ceilDiv(qint64 a, qint64 b)
{
    return a / b + (a % b > 0 ? 1 : 0);
}
} // namespace

int offsetAt(const Clock &clock, qint64 second)
{
    return clock.localAt(second * 1000).offsetFromUtc();
}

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
