/*
 * Whether this build's broker link can speak TLS: libmosquitto for Windows is built without it.
 */
#pragma once

#include <string>

namespace devicesfile {

// Why a cafile cannot be used, for the line that names it; empty when it can.
std::string tlsMissingReason();

} // namespace devicesfile
