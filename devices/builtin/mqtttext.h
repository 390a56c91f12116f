/*
 * What MQTT accepts as text: checked when the devices file is read, so that a device the broker
 * would refuse is never listed.
 */
#pragma once

#include <string>

namespace builtin {

bool validUtf8(const std::string &text);

// A topic a command can be published to: one topic, no wildcard.
bool validTopic(const std::string &topic);

} // namespace builtin
