#pragma once

#include <QDateTime>

#include <functional>
#include <utility>

// Seconds east of UTC at an instant (seconds since the epoch), by the process's time zone as it
// stands at the call: TZ, or where that is unset the system's zone file, checked anew each time.
int systemUtcOffsetAt(qint64 epochSecond);

// The local date and time of an instant, from a UTC offset that is kept for as long as it holds.
// Asking for local time outright costs a check of the time-zone file on every reading; a kept
// offset holds up to the zone's next transition, and is asked for again once a minute so that a
// change of the machine's time zone is followed within a minute. That look-up falls on second 50,
// never on the second 00 that the channels switch on. A clock that is set needs nothing of its
// own: an instant outside the kept span is looked up afresh.
class LocalTimeCache
{
public:
    using OffsetLookup = std::function<int(qint64 epochSecond)>;

    // Seconds into each minute at which a kept offset is looked up again.
    static constexpr int kRecheckSecond = 50;

    explicit LocalTimeCache(OffsetLookup lookup = systemUtcOffsetAt);

    QDateTime localAt(qint64 msecsSinceEpoch);
    int utcOffsetAt(qint64 msecsSinceEpoch);
    // The local minute of the hour and second of the minute, with no QDateTime made.
    std::pair<int, int> minuteAndSecondAt(qint64 msecsSinceEpoch);

private:
    void lookUp(qint64 second);

    OffsetLookup m_lookup;
    // m_offset holds for the seconds since the epoch in [m_from, m_until).
    qint64 m_from = 0;
    qint64 m_until = 0;
    int m_offset = 0;
};
