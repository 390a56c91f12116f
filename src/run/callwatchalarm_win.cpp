#include "callwatchalarm.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace {
HANDLE timer(std::uintptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// In units of 100 ns; negative is relative to now.
void setTimer(HANDLE timer, LONGLONG hundredNs)
{
    LARGE_INTEGER due;
    due.QuadPart = -std::max<LONGLONG>(hundredNs, 1);
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
}
} // namespace

// A waitable timer that resets itself when a wait takes it: setting it does not wake the waiting
// thread, its due time does.
CallWatchAlarm::CallWatchAlarm()
{
    HANDLE created = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    if (!created)
        throw std::system_error(int(GetLastError()), std::system_category(), "CreateWaitableTimer");
    m_handle = reinterpret_cast<std::uintptr_t>(created);
}

CallWatchAlarm::~CallWatchAlarm()
{
    CloseHandle(timer(m_handle));
}

void CallWatchAlarm::set(std::chrono::milliseconds after)
{
    setTimer(timer(m_handle), LONGLONG(after.count()) * 10'000);
}

// A timer that has already gone off stays signalled: the waiter wakes once for nothing and
// finds no call overdue.
void CallWatchAlarm::clear()
{
    CancelWaitableTimer(timer(m_handle));
}

void CallWatchAlarm::ringNow()
{
    setTimer(timer(m_handle), 1);
}

void CallWatchAlarm::wait()
{
    WaitForSingleObject(timer(m_handle), INFINITE);
}
