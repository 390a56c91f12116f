#include "systemdnotify.h"

#ifdef BRISOLVA_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>

namespace systemdNotify {
void ready()
{
    sd_notify(0, "READY=1");
}

void watchdog()
{
    static const bool enabled = sd_watchdog_enabled(0, nullptr) > 0;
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
void watchdog() {}
void stopping() {}
} // namespace systemdNotify
#endif
