/*
 * The plugin's reading of the devices file: [broker], as the device library reads it, and
 * [homeassistant], whose presence turns publishing on. The other sections are the device
 * library's business and are not looked at.
 */
#pragma once

#include "brokersection.h"
#include "link.h"

#include <string>
#include <string_view>

namespace homeassistant {

inline constexpr std::string_view kSection = "homeassistant";
inline constexpr char kDefaultDiscoveryPrefix[] = "homeassistant";
// Home Assistant's birth topic does not follow its discovery prefix.
inline constexpr char kDefaultStatusTopic[] = "homeassistant/status";
inline constexpr char kDefaultName[] = "Brisolva";
// Far more than a name on a dashboard needs.
inline constexpr std::size_t kLongestName = 64;

// broker is set when the result is usable.
FileSettings readFileSettings(const std::string &path, devicesfile::BrokerSettings &broker);

} // namespace homeassistant
