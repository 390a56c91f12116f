/*
 * Simulated devices: the demo devices offered when there is no devices file, and the one line
 * on standard error that stands in for each switching of a simulated device.
 */
#pragma once

#include "logwriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace builtin {

struct DemoDevice
{
    std::int32_t id;
    std::string name;
};

std::vector<DemoDevice> demoDevices();

// "id 3 Lampa på"; a null name is an unknown device.
std::string switchingText(std::int32_t id, const std::string *name, bool on);

// That text as a line of the program's format, stamped with the moment of the switching, on
// standard error unless told otherwise; it never waits for the reader.
void printSwitching(std::int32_t id, const std::string *name, bool on,
                    common::LogWriter &to = common::standardErrorLog());

} // namespace builtin
