#include "localtimecache.h"

namespace {
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}
} // namespace

int systemUtcOffsetAt(qint64 epochSecond)
{
    // Qt asks the C library, which reads TZ again and checks the zone file for a change.
    return QDateTime::fromSecsSinceEpoch(epochSecond, Qt::LocalTime).offsetFromUtc();
}

LocalTimeCache::LocalTimeCache(OffsetLookup lookup) : m_lookup(std::move(lookup)) {}

QDateTime LocalTimeCache::localAt(qint64 msecsSinceEpoch)
{
    const int offset = utcOffsetAt(msecsSinceEpoch);
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offset);
}

int LocalTimeCache::utcOffsetAt(qint64 msecsSinceEpoch)
{
    // Zones change offset on whole seconds.
    const qint64 second = floorDiv(msecsSinceEpoch, 1000);
    if (second < m_from || second >= m_until)
        lookUp(second);
    return m_offset;
}

std::pair<int, int> LocalTimeCache::minuteAndSecondAt(qint64 msecsSinceEpoch)
{
    // Local days have 86400 seconds as UTC days do, so the time of day is a remainder.
    const qint64 local = floorDiv(msecsSinceEpoch, 1000) + utcOffsetAt(msecsSinceEpoch);
    const auto ofHour = int(local - floorDiv(local, 3600) * 3600);
    return {ofHour / 60, ofHour % 60};
}

void LocalTimeCache::lookUp(qint64 second)
{
    qint64 end = second - (second - floorDiv(second, 60) * 60) + kRecheckSecond;
    if (end <= second)
        end += 60;
    const int offset = m_lookup(second);
    qint64 until = end;
    // Zones change offset a few times a year at most, so one look-up at the end of the span tells
    // whether the offset changes within it; if so, halving finds the second it changes on.
    if (m_lookup(end) != offset) {
        qint64 same = second;
        qint64 other = end;
        while (other - same > 1) {
            const qint64 middle = same + (other - same) / 2;
            (m_lookup(middle) == offset ? same : other) = middle;
        }
        until = other;
    }
    m_from = second;
    m_until = until;
    m_offset = offset;
}
