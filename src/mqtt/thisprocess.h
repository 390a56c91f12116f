/*
 * What names this process among others on the broker, as the platform tells it.
 */
#pragma once

#include <string>

namespace mqtt {

// The machine's name; empty when it has none to give.
std::string hostName();

unsigned long processId();

} // namespace mqtt
