#pragma once

#include "secondwaker.h"

#include <QTimer>

// Waits for a second with a timer on the monotonic clock, re-aimed against the wall clock at
// every wake. Timers count whole milliseconds, so the wake comes up to 1 ms after the second,
// and a clock that is set is only seen at the next wake, which is never more than a second off.
class TimerWaker final : public SecondWaker
{
    Q_OBJECT

public:
    explicit TimerWaker(const Clock &clock, QObject *parent = nullptr);

    using SecondWaker::aimAt;
    // A lead shorter than the timer's millisecond is left out.
    void aimAt(qint64 epochSecond, std::chrono::nanoseconds lead) override;
    void cancel() override { m_timer.stop(); }

    // Milliseconds to wait at the wall-clock instant now for the start of a second: never
    // negative, and never more than a second, so that a clock set back is seen within one.
    static int msUntil(qint64 epochSecond, qint64 now);

private:
    const Clock &m_clock;
    QTimer m_timer;
};
