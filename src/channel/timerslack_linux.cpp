#include "timerslack.h"

#include <sys/prctl.h>

void useFineTimerSlack()
{
    prctl(PR_SET_TIMERSLACK, 50'000UL);
}
