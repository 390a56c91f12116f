/*
 * What MQTT accepts as text, checked when the devices file is read, so that a device the broker
 * or the client library would refuse is never listed. The rules are at least as strict as the
 * client library's own checks before it publishes.
 */
#pragma once

#include <string_view>

namespace devicesfile {

// Well-formed UTF-8 of at most 65535 bytes, without NUL, control characters or non-characters,
// which MQTT forbids or advises against.
bool validUtf8(std::string_view text);

// A topic a command can be published to: one topic, so no wildcard.
bool validTopic(std::string_view topic);

} // namespace devicesfile
