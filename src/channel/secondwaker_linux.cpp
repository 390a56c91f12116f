#include "secondwaker.h"

#include "clock.h"
#include "timerfdwaker.h"
#include "timerwaker.h"

std::unique_ptr<SecondWaker> makeSecondWaker(const Clock &clock)
{
    if (clock.readsSystemClock()) {
        if (auto waker = TimerFdWaker::create())
            return waker;
    }
    return std::make_unique<TimerWaker>(clock);
}
