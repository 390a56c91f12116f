#pragma once

#include "clock.h"

// A clock that stands still until the test moves it. Times are UTC, so no test depends on the
// machine's time zone. advance() lets time pass: the wall clock and the monotonic one move on
// together. set() and setTime() set the wall clock, as a user or time synchronisation does; the
// monotonic clock stays where it is.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime now = {}) : m_now(std::move(now)) {}

    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonicMs; }
    QDateTime localAt(qint64 msecsSinceEpoch) const override
    {
        ++m_localAtCalls;
        return Clock::localAt(msecsSinceEpoch);
    }
    // How often localAt() was asked: the work a walk over a gap did.
    qint64 localAtCalls() const { return m_localAtCalls; }
    void set(const QDateTime &now) { m_now = now; }
    void setTime(int hour, int minute, int second, int ms = 0)
    {
        m_now = QDateTime(QDate(2026, 12, 18), QTime(hour, minute, second, ms), Qt::UTC);
    }
    void advance(qint64 ms)
    {
        Q_ASSERT(ms >= 0); // time passes forward; set() a wall clock back
        m_now = m_now.addMSecs(ms);
        m_monotonicMs += ms;
    }

private:
    QDateTime m_now;
    qint64 m_monotonicMs = 0;
    mutable qint64 m_localAtCalls = 0;
};
