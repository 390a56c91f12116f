#include "secondwaker.h"

#include "clock.h"
#include "exactwait.h"
#include "timerfdwaker.h"
#include "timerwaker.h"

#include <cerrno>

#include <sys/prctl.h>
#include <time.h>

namespace {

constexpr qint64 kNsPerSecond = 1'000'000'000;

qint64 nsOn(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// Measured on the machine the program was tuned on (a virtual machine, 15 cores): a sleep with
// 1 ns of timer slack ended 19-86 µs late, 48 µs at the median, so the last 100 µs are spun. The
// kernel timer's wake and the event loop's way to the ticker took 90-140 µs at rest.
constexpr qint64 kSleepOvershootNs = 100'000;
constexpr qint64 kWakeNs = 200'000;

// Sleeps on the monotonic clock, which nobody sets, to just before the second of the real-time
// clock, then reads the real-time clock until the second has begun. An absolute sleep on the
// real-time clock would be stretched by a clock set back during it; the spin has a bound of its
// own for the same reason.
class NanosleepWait final : public ExactWait
{
public:
    NanosleepWait()
    {
        timespec resolution{};
        clock_getres(CLOCK_REALTIME, &resolution);
        m_spinNs =
            kSleepOvershootNs + qint64(resolution.tv_sec) * kNsPerSecond + resolution.tv_nsec;
        // The waker's kernel timer may be put off by the thread's slack.
        const int slack = prctl(PR_GET_TIMERSLACK);
        m_leadNs = m_spinNs + kWakeNs + (slack > 0 ? slack : 0);
    }

    std::chrono::nanoseconds lead() const override { return std::chrono::nanoseconds(m_leadNs); }

    void untilStartOf(qint64 epochSecond) override
    {
        const qint64 target = epochSecond * kNsPerSecond;
        const qint64 left = target - nsOn(CLOCK_REALTIME);
        if (left <= 0 || left > 2 * m_leadNs)
            return;
        const qint64 start = nsOn(CLOCK_MONOTONIC);
        if (left > m_spinNs) {
            // Only this thread, and only for this sleep: its slack would end the sleep late.
            const int slack = prctl(PR_GET_TIMERSLACK);
            prctl(PR_SET_TIMERSLACK, 1UL);
            const qint64 wake = start + left - m_spinNs;
            const timespec until{time_t(wake / kNsPerSecond), long(wake % kNsPerSecond)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
            if (slack > 0)
                prctl(PR_SET_TIMERSLACK, (unsigned long)slack);
        }
        const qint64 giveUp = start + 2 * m_leadNs;
        while (nsOn(CLOCK_REALTIME) < target && nsOn(CLOCK_MONOTONIC) < giveUp) {
        }
    }

private:
    qint64 m_spinNs = 0;
    qint64 m_leadNs = 0;
};

} // namespace

std::unique_ptr<SecondWaker> makeSecondWaker(const Clock &clock)
{
    if (clock.readsSystemClock()) {
        if (auto waker = TimerFdWaker::create())
            return waker;
    }
    return std::make_unique<TimerWaker>(clock);
}

std::unique_ptr<ExactWait> makeExactWait(const Clock &clock)
{
    if (!clock.readsSystemClock())
        return nullptr;
    return std::make_unique<NanosleepWait>();
}
