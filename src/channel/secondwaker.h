#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class Clock;

// How a SecondTicker waits: it wakes the ticker at the start of a given wall-clock second, or
// soon after. The ticker reads the clock on every wake, so an early, late or extra wake costs no
// more than a look at the clock; a back end that can tell also wakes it when the clock is set.
class SecondWaker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecondWaker)

public:
    using QObject::QObject;

    // Wake once at the start of this second since the epoch, at once if it has begun; or, with a
    // lead, that much ahead of the start, as closely as the back end can (one that counts whole
    // milliseconds may leave it out). Replaces any earlier aim.
    virtual void aimAt(qint64 epochSecond, std::chrono::nanoseconds lead) = 0;
    void aimAt(qint64 epochSecond) { aimAt(epochSecond, std::chrono::nanoseconds{}); }
    // No further wakes until the next aim.
    virtual void cancel() = 0;

signals:
    void woke();
};

// The best back end for this clock: on Linux the kernel's own timer on the real-time clock where
// the clock is the system's, otherwise a timer that counts out the wait.
std::unique_ptr<SecondWaker> makeSecondWaker(const Clock &clock);
