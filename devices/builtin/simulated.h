/*
 * Simulated devices: the demo devices offered when there is no devices file, and the one line
 * on standard error that stands in for each switching of a simulated device.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace builtin {

struct DemoDevice
{
    std::int32_t id;
    std::string name;
};

std::vector<DemoDevice> demoDevices();

// "2026-05-01 14:00:00 id 3 Lampa på" on to, standard error unless told otherwise; a null name
// prints as an unknown device.
void printSwitching(std::int32_t id, const std::string *name, bool on, std::FILE *to = stderr);

} // namespace builtin
