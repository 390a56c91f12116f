#include "secondwaker.h"

#include "clock.h"
#include "exactwait.h"
#include "timerwaker.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QWinEventNotifier>

#include <windows.h>

namespace {

// Seconds from 1601-01-01, where Windows counts file times from, to 1970-01-01.
constexpr qint64 kEpochOffsetSeconds = 11'644'473'600;

// A waitable timer set to an absolute time: it expires at the wall-clock second itself, and
// Windows moves its expiry with the clock when the clock is set, so a set clock never leaves a
// stale wait behind. Auto-reset, so that one expiry wakes the ticker once.
class WaitableTimerWaker final : public SecondWaker
{
public:
    explicit WaitableTimerWaker(HANDLE timer) : m_timer(timer), m_notifier(timer)
    {
        m_notifier.setEnabled(false);
        connect(&m_notifier, &QWinEventNotifier::activated, this, [this] {
            m_notifier.setEnabled(false);
            emit woke();
        });
    }
    ~WaitableTimerWaker() override
    {
        m_notifier.setEnabled(false);
        CancelWaitableTimer(m_timer);
        CloseHandle(m_timer);
    }

    using SecondWaker::aimAt;
    void aimAt(qint64 epochSecond, std::chrono::nanoseconds lead) override
    {
        LARGE_INTEGER due;
        // A positive due time is absolute, in 100 ns steps of UTC.
        due.QuadPart = (epochSecond + kEpochOffsetSeconds) * 10'000'000 - lead.count() / 100;
        if (!SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE))
            return;
        m_notifier.setEnabled(true);
    }

    void cancel() override
    {
        CancelWaitableTimer(m_timer);
        m_notifier.setEnabled(false);
    }

private:
    const HANDLE m_timer;
    QWinEventNotifier m_notifier;
};

// A waitable timer's expiry keeps to the system's timer resolution (up to 15.6 ms), so a wake
// aimed ahead comes no closer to the second: nothing wakes ahead, and a wait that is asked for
// all the same only yields until the second has begun.
class PlainWait final : public ExactWait
{
public:
    std::chrono::nanoseconds lead() const override { return {}; }

    void untilStartOf(qint64 epochSecond) override
    {
        const QDeadlineTimer bound(2);
        while (QDateTime::currentMSecsSinceEpoch() < epochSecond * 1000 && !bound.hasExpired())
            SwitchToThread();
    }
};

} // namespace

std::unique_ptr<SecondWaker> makeSecondWaker(const Clock &clock)
{
    if (clock.readsSystemClock()) {
        if (const HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr))
            return std::make_unique<WaitableTimerWaker>(timer);
    }
    return std::make_unique<TimerWaker>(clock);
}

std::unique_ptr<ExactWait> makeExactWait(const Clock &clock)
{
    if (!clock.readsSystemClock())
        return nullptr;
    return std::make_unique<PlainWait>();
}
