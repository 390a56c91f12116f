#pragma once

#include <QDateTime>

// Where the time of day comes from: the system in the program, a hand-set clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    // The local date and time.
    virtual QDateTime now() const = 0;
    // The same instant in milliseconds since the epoch, for timing: no time zone is involved.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Local time means looking up the time zone (a stat of /etc/localtime) on every call.
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
