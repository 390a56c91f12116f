#include "secondwaker.h"

#include "clock.h"
#include "timerwaker.h"

#ifdef Q_OS_LINUX
#include "timerfdwaker.h"
#endif

std::unique_ptr<SecondWaker> makeSecondWaker(const Clock &clock)
{
#ifdef Q_OS_LINUX
    if (clock.readsSystemClock()) {
        if (auto waker = TimerFdWaker::create())
            return waker;
    }
#endif
    return std::make_unique<TimerWaker>(clock);
}
