#pragma once

#include "clock.h"

// A clock that stands still until the test moves it. Times are UTC, so no test depends on the
// machine's time zone.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime now = {}) : m_now(std::move(now)) {}

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void setTime(int hour, int minute, int second, int ms = 0)
    {
        m_now = QDateTime(QDate(2026, 12, 18), QTime(hour, minute, second, ms), Qt::UTC);
    }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
