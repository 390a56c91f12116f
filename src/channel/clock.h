#pragma once

#include "localtimecache.h"

#include <QDateTime>
#include <QTimeZone>

#include <mutex>
#include <optional>
#include <utility>

// The first transition of the zone after the instant, in milliseconds since the epoch; none
// where the zone knows of no later one, as UTC and fixed offsets do.
std::optional<qint64> nextTransitionAfter(const QTimeZone &zone, qint64 msecsSinceEpoch);

// Where the time of day comes from: the system in the program, a hand-set clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    // The local date and time.
    virtual QDateTime now() const = 0;
    // The same instant in milliseconds since the epoch, for timing: no time zone is involved.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds from a fixed moment of no meaning, on a clock that nobody sets: it runs on
    // at the pace of real time, also while the computer sleeps, whatever is done to the wall
    // clock. For durations: a difference of wall-clock times counts a clock set forward as time
    // passed.
    virtual qint64 monotonicMs() const = 0;
    // The local date and time at another instant, in the same time zone as now().
    virtual QDateTime localAt(qint64 msecsSinceEpoch) const
    {
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, now().timeZone());
    }
    // The first instant after msecsSinceEpoch at which the offset of local time from UTC may
    // change, by the time-zone data; none where the zone knows of no later change. It only
    // says where to look: localAt() has the last word on the offset.
    virtual std::optional<qint64> nextOffsetChange(qint64 msecsSinceEpoch) const
    {
        return nextTransitionAfter(now().timeZone(), msecsSinceEpoch);
    }
    // The minute of the hour and the second of the minute of the local time now: what the
    // channels test on every tick, without a QDateTime.
    virtual std::pair<int, int> localMinuteAndSecond() const
    {
        const QTime time = now().time();
        return {time.minute(), time.second()};
    }
    // Whether msecsSinceEpoch() reads the system's real-time clock, so that a wait may be aimed
    // at one of its seconds by the kernel rather than counted out by a timer.
    virtual bool readsSystemClock() const { return false; }
};

// The system's wall clock. Local time comes from a UTC offset that is looked up once and kept
// for as long as it holds (see LocalTimeCache), not from a time-zone check on every reading.
class SystemClock final : public Clock
{
public:
    SystemClock() = default;

    QDateTime now() const override { return localAt(msecsSinceEpoch()); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicMs() const override;
    QDateTime localAt(qint64 msecsSinceEpoch) const override
    {
        const std::lock_guard lock(m_mutex);
        return m_local.localAt(msecsSinceEpoch);
    }
    // From Qt's reading of the system's zone, which is the same tz database that the C
    // library's local time comes from.
    std::optional<qint64> nextOffsetChange(qint64 msecsSinceEpoch) const override
    {
        return nextTransitionAfter(QTimeZone::systemTimeZone(), msecsSinceEpoch);
    }
    std::pair<int, int> localMinuteAndSecond() const override
    {
        const qint64 ms = msecsSinceEpoch();
        const std::lock_guard lock(m_mutex);
        return m_local.minuteAndSecondAt(ms);
    }
    bool readsSystemClock() const override { return true; }

private:
    // Reading the clock changes nothing that a caller can see; the cache is filled on demand.
    mutable std::mutex m_mutex;
    mutable LocalTimeCache m_local;
};
