/*
 * The library's lines, as the MQTT link tells them (mqtt/linkline.h), and the durations they
 * name.
 */
#pragma once

#include "linkline.h"

#include <chrono>
#include <string>

namespace builtin {

using mqtt::LineKind;
using mqtt::priorityOf;
using mqtt::writeLine;

// "5 s", "0,3 s": a duration as a line tells it.
std::string secondsText(std::chrono::milliseconds duration);

} // namespace builtin
