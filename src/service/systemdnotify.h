#pragma once

#include <chrono>
#include <optional>

// systemd's notify protocol, for a program run as a Type=notify service. Each call sends
// nothing when NOTIFY_SOCKET is unset, or where there is no systemd.
namespace systemdNotify {
// Both channels run.
void ready();
// The interval within which the service's watchdog wants a beat (WATCHDOG_USEC, for this
// process); none when it has no watchdog.
std::optional<std::chrono::microseconds> watchdogInterval();
// The event loop is alive; sent from the tick itself, so a hung loop stops the beats. Nothing is
// sent unless the service has a watchdog.
void watchdog();
void stopping();
} // namespace systemdNotify
