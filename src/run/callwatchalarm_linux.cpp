#include "callwatchalarm.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {
void setTimer(int timer, std::chrono::nanoseconds after)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(after);
    itimerspec setting = {};
    setting.it_value.tv_sec = time_t(seconds.count());
    setting.it_value.tv_nsec = long((after - seconds).count());
    timerfd_settime(timer, 0, &setting, nullptr);
}
} // namespace

// A timerfd on the monotonic clock, the steady clock's own: setting it is one system call on
// the caller's thread, and only its expiry makes the waiting thread runnable.
CallWatchAlarm::CallWatchAlarm()
{
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timer < 0)
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    m_handle = std::uintptr_t(timer);
}

CallWatchAlarm::~CallWatchAlarm()
{
    close(int(m_handle));
}

void CallWatchAlarm::set(std::chrono::milliseconds after)
{
    // A zero it_value would disarm it.
    setTimer(int(m_handle), std::max<std::chrono::nanoseconds>(after, std::chrono::nanoseconds(1)));
}

void CallWatchAlarm::clear()
{
    setTimer(int(m_handle), std::chrono::nanoseconds(0));
}

void CallWatchAlarm::ringNow()
{
    setTimer(int(m_handle), std::chrono::nanoseconds(1));
}

void CallWatchAlarm::wait()
{
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t read = ::read(int(m_handle), &expirations, sizeof expirations);
}
