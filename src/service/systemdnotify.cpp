#include "systemdnotify.h"

#ifdef BRISOLVA_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>

#include <cstdint>

namespace systemdNotify {
void ready()
{
    sd_notify(0, "READY=1");
}

std::optional<std::chrono::microseconds> watchdogInterval()
{
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0)
        return std::nullopt;
    return std::chrono::microseconds(usec);
}

void watchdog()
{
    static const bool enabled = watchdogInterval().has_value();
    if (enabled)
        sd_notify(0, "WATCHDOG=1");
}

void stopping()
{
    sd_notify(0, "STOPPING=1");
}
} // namespace systemdNotify
#else
namespace systemdNotify {
void ready() {}
std::optional<std::chrono::microseconds> watchdogInterval()
{
    return std::nullopt;
}
void watchdog() {}
void stopping() {}
} // namespace systemdNotify
#endif
