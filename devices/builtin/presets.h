/*
 * The presets of the devices file: how a device of a common firmware is switched over MQTT.
 */
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace builtin {

struct Preset
{
    std::string_view name;
    // Null for the simulated preset, which switches nothing.
    std::string (*commandTopic)(std::string_view deviceTopic);
    std::string (*payload)(bool on, std::optional<int> failsafeSeconds);
    // Whether the firmware can be asked to switch itself off a given time after an on.
    bool failsafe;
    // A firmware that keeps that time as a setting of its own, in flash: the topic and payload
    // of an on that also sets it; null where the time rides on every on command instead.
    std::string (*timerTopic)(std::string_view deviceTopic) = nullptr;
    std::string (*timerPayloadOn)(int failsafeSeconds) = nullptr;
};

// The most seconds Tasmota's PulseTime holds: its 112..64900 are seconds plus 100.
inline constexpr int kLongestTasmotaPulse = 64800;

std::span<const Preset> presets();
const Preset *findPreset(std::string_view name);

// "tasmota, shelly, zigbee2mqtt eller simulated", for messages; the second only those with
// a failsafe.
std::string presetNames();
std::string failsafePresetNames();

} // namespace builtin
