#include "timerwaker.h"

#include "clock.h"

#include <algorithm>

TimerWaker::TimerWaker(const Clock &clock, QObject *parent) : SecondWaker(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondWaker::woke);
}

void TimerWaker::aimAt(qint64 epochSecond, std::chrono::nanoseconds lead)
{
    const auto leadMs = std::chrono::duration_cast<std::chrono::milliseconds>(lead).count();
    m_timer.start(msUntil(epochSecond, m_clock.msecsSinceEpoch() + leadMs));
}

int TimerWaker::msUntil(qint64 epochSecond, qint64 now)
{
    return int(std::clamp<qint64>(epochSecond * 1000 - now, 0, 1000));
}
