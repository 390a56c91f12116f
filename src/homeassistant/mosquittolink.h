/*
 * The plugin's link: the broker link (mqtt/brokerlink.h) with the plugin's retained topics as its
 * user, and its lines told as the Home Assistant connection's, which is not the device library's.
 */
#pragma once

#include "brokersection.h"
#include "link.h"

#include <memory>

namespace homeassistant {

std::unique_ptr<Link> makeMosquittoLink(devicesfile::BrokerSettings broker, LinkOptions options);

} // namespace homeassistant
