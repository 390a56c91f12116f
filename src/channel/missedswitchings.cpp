#include "missedswitchings.h"

#include "clock.h"
#include "offsetstretch.h"

#include <algorithm>
#include <array>

namespace {
constexpr qint64 kHour = 3600;
constexpr int kHoursPerWeek = 168;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// The due local seconds in [a, b): those a phase into a step.
qint64 dueIn(qint64 a, qint64 b, qint64 step, qint64 phase)
{
    return b <= a ? 0 : floorDiv(b - 1 - phase, step) - floorDiv(a - 1 - phase, step);
}

// The due local seconds of one stretch of local time, [from, to).
class WeekCount
{
public:
    explicit WeekCount(const SwitchingTimes &times)
        : m_times(times), m_step(times.step()), m_phase(times.phase())
    {
        // Due seconds in the hours of a week before each hour.
        const qint64 perHour = times.perHour();
        for (int hour = 0; hour < kHoursPerWeek; ++hour)
            m_before[hour + 1] = m_before[hour] + (switchesInHour(times, hour) ? perHour : 0);
    }

    // Due seconds from a fixed Monday 00:00 up to x, as a count that differences apart.
    qint64 upTo(qint64 x) const
    {
        // Weeks of local time start on Monday, three days before the epoch's Thursday.
        const qint64 shifted = x + 3 * 86400;
        const qint64 week = floorDiv(shifted, kSecondsPerWeek);
        const qint64 into = shifted - week * kSecondsPerWeek;
        const int hour = int(into / kHour);
        const qint64 hourStart = x - (into - hour * kHour);
        qint64 count = week * m_before[kHoursPerWeek] + m_before[hour];
        if (switchesInHour(m_times, hour))
            count += dueIn(hourStart + m_times.firstInHour(), x, m_step, m_phase);
        return count;
    }

    // The first due second in [from, to); looks at a week's hours at most.
    std::optional<qint64> first(qint64 from, qint64 to) const
    {
        qint64 at = from;
        for (int looked = 0; looked <= kHoursPerWeek && at < to; ++looked) {
            const qint64 hourEnd = at - floorMod(at, kHour) + kHour;
            const qint64 start = std::max(at, hourEnd - kHour + m_times.firstInHour());
            const qint64 due = start + floorMod(m_phase - start, m_step);
            if (due < to && due < hourEnd && switchesInHour(m_times, hourOfWeek(at)))
                return due;
            at = hourEnd;
        }
        return std::nullopt;
    }

    // The last due second in [from, to).
    std::optional<qint64> last(qint64 from, qint64 to) const
    {
        qint64 end = to; // exclusive
        for (int looked = 0; looked <= kHoursPerWeek && end > from; ++looked) {
            const qint64 hourStart = (end - 1) - floorMod(end - 1, kHour);
            const qint64 due = (end - 1) - floorMod(end - 1 - m_phase, m_step);
            if (due >= from && due >= hourStart + m_times.firstInHour() &&
                switchesInHour(m_times, hourOfWeek(hourStart)))
                return due;
            end = hourStart;
        }
        return std::nullopt;
    }

private:
    const SwitchingTimes &m_times;
    const qint64 m_step;
    const qint64 m_phase;
    std::array<qint64, kHoursPerWeek + 1> m_before{};
};
} // namespace

MissedSwitchings missedSwitchings(const Clock &clock, int minute, qint64 fromSecond,
                                  qint64 toSecond)
{
    return missedSwitchings(clock, SwitchingTimes{minute}, fromSecond, toSecond);
}

MissedSwitchings missedSwitchings(const Clock &clock, const SwitchingTimes &times,
                                  qint64 fromSecond, qint64 toSecond)
{
    MissedSwitchings missed;
    const WeekCount week(times);
    qint64 from = fromSecond;
    while (from < toSecond) {
        const int offset = offsetAt(clock, from);
        const qint64 until = offsetHoldsUntil(clock, from, offset, toSecond);
        // Local second s + offset of each UTC second s in the stretch.
        const qint64 localFrom = from + offset;
        const qint64 localTo = until + offset;
        const qint64 count = week.upTo(localTo) - week.upTo(localFrom);
        if (count > 0) {
            if (missed.count == 0)
                missed.firstSecond = *week.first(localFrom, localTo) - offset;
            missed.lastSecond = *week.last(localFrom, localTo) - offset;
            missed.count += count;
        }
        from = until;
    }
    return missed;
}
