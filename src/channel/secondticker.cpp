#include "secondticker.h"

#include "clock.h"

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

SecondTicker::SecondTicker(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
#ifdef Q_OS_LINUX
    // Linux lets a wait end late by 0.1 % of its length, about 1 ms on a one-second wait; the
    // user-interface thread's waits may be 50 µs late at most.
    prctl(PR_SET_TIMERSLACK, 50'000UL);
#endif
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTicker::onTimeout);
}

void SecondTicker::start()
{
    arm(m_clock.msecsSinceEpoch());
}

int SecondTicker::msUntilNextTick(qint64 now)
{
    const int msIntoSecond = int(now % 1000);
    return 1000 - msIntoSecond + kDelayIntoSecondMs;
}

void SecondTicker::onTimeout()
{
    const qint64 now = m_clock.msecsSinceEpoch();
    const qint64 second = now / 1000;
    // A timer that fires a little early (the wall clock being slewed) would otherwise give this
    // second a second tick and cut a count short.
    if (second != m_lastTickedSecond) {
        m_lastTickedSecond = second;
        emit tick();
    }
    arm(m_clock.msecsSinceEpoch());
}

void SecondTicker::arm(qint64 now)
{
    m_timer.start(msUntilNextTick(now));
}
