/*
 * What names this process among others on the broker, as the platform tells it.
 */
#pragma once

#include <string>

namespace mqtt {

// The machine's name; empty when it has none to give.
std::string hostName();

// What tells this process from every other one running on the machine: its PID on Linux. On
// Windows the PID and, in hex, the moment the process was made: Wine gives every prefix the same
// PIDs, and Windows hands a PID on soon after its process ended.
std::string processTag();

} // namespace mqtt
