#include "secondticker.h"

#include "clock.h"

#include <QDateTime>

SecondTicker::SecondTicker(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTicker::onTimeout);
}

void SecondTicker::start()
{
    arm(m_clock.now());
}

int SecondTicker::msUntilNextTick(const QDateTime &now)
{
    const int msIntoSecond = int(now.toMSecsSinceEpoch() % 1000);
    return 1000 - msIntoSecond + kDelayIntoSecondMs;
}

void SecondTicker::onTimeout()
{
    const QDateTime now = m_clock.now();
    const qint64 second = now.toMSecsSinceEpoch() / 1000;
    // A timer that fires a little early (the wall clock being slewed) would otherwise give this
    // second a second tick and cut a count short.
    if (second != m_lastTickedSecond) {
        m_lastTickedSecond = second;
        emit tick();
    }
    arm(m_clock.now());
}

void SecondTicker::arm(const QDateTime &now)
{
    m_timer.start(msUntilNextTick(now));
}
