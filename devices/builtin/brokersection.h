/*
 * The [broker] section of the devices file: where the MQTT devices are reached, and how.
 */
#pragma once

#include "devicesfile.h"
#include "inisections.h"

#include <optional>
#include <string>
#include <string_view>

namespace builtin {

inline constexpr std::string_view kBrokerSection = "broker";

// Nothing when [broker] has an error: no device that needs the broker is offered then. With no
// section, the defaults. Paths in it are taken from folder.
std::optional<BrokerSettings> readBroker(const Section *section, const std::string &folder,
                                         Problems &problems);

} // namespace builtin
