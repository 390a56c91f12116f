#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>

class Clock;

// The last stretch before a second whose tick must come on the instant, such as a switching on:
// a waker aimed lead() ahead of the second wakes the thread, and untilStartOf() then holds it
// until the clock reads the second's start, sleeping for as long as the clock and the kernel's
// wake-up allow and spinning only the rest. Used on the thread that ticks.
class ExactWait
{
public:
    virtual ~ExactWait() = default;

    // How far ahead of the second the thread is to be woken; zero where nothing is gained by
    // waking ahead, and then no tick waits here.
    virtual std::chrono::nanoseconds lead() const = 0;
    // Returns once the clock reads the start of the second or later; at once when it has begun,
    // and also at once when the second is further off than a lead or two (the clock was set back
    // meanwhile), so that a set clock never holds the thread.
    virtual void untilStartOf(qint64 epochSecond) = 0;
};

// The platform's wait on the system's real-time clock; none for any other clock, whose seconds
// the thread cannot wait for.
std::unique_ptr<ExactWait> makeExactWait(const Clock &clock);
