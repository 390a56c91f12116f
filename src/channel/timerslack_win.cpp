#include "timerslack.h"

#include <windows.h>

#include <timeapi.h>

// Windows ends timed waits on its clock interrupt, every 15.6 ms unless a program asks for a
// finer one; this one is kept for the life of the process.
void useFineTimerSlack()
{
    timeBeginPeriod(1);
}
