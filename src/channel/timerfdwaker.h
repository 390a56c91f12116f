#pragma once

#include "secondwaker.h"

#include <memory>
#include <optional>

// Waits for a second with a kernel timer on the real-time clock, set to expire at the second
// itself: it fires on the instant, whatever the load and the timer slack of relative waits. It
// also fires at once when the clock is set (by hand, or by time synchronisation stepping it), so
// the ticker re-aims at the new second instead of waiting out a stale expiry. Linux only.
//
// The wakers made on one thread share one kernel timer, aimed at the earliest second any of them
// waits for: the channels' tickers, which wait for the same second, then cost one wake-up of the
// thread between them rather than one each. Each waker still wakes only for its own aim, and the
// timer is aimed ahead of a second by the longest lead asked for it. A waker is used on the
// thread that made it.
class TimerFdWaker final : public SecondWaker
{
    Q_OBJECT

public:
    // What one read of the kernel timer told.
    enum class Read
    {
        Expired,  // the second it was aimed at has come
        ClockSet, // the clock was set (ECANCELED): every waker looks at it anew
        Failed,   // nothing to tell; the timer stays aimed as it was
    };
    Q_ENUM(Read)
    // From read()'s result and errno.
    static Read readOutcome(qint64 result, int error);

    // Null if the kernel gives no such timer.
    static std::unique_ptr<TimerFdWaker> create(QObject *parent = nullptr);
    ~TimerFdWaker() override;

    using SecondWaker::aimAt;
    void aimAt(qint64 epochSecond, std::chrono::nanoseconds lead) override;
    void cancel() override;

    // The timer this waker shares with the others of its thread is read on each of its wakes
    // and told what the read gave; a test tells it what the kernel cannot be made to give in a
    // test, such as a clock set by an hour.
    void takeRead(Read read);
    // The second the shared timer is aimed at; none while no waker waits or it has just fired.
    std::optional<qint64> armedAt() const;
    // How far ahead of that second it expires.
    std::chrono::nanoseconds armedLead() const;

private:
    class Source;

    TimerFdWaker(std::shared_ptr<Source> source, QObject *parent);

    const std::shared_ptr<Source> m_source;
    std::optional<qint64> m_aim;
    std::chrono::nanoseconds m_lead{};
};
