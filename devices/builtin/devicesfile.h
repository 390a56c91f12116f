/*
 * The devices file, $XDG_CONFIG_HOME/Brisolva/devices.ini: which devices the library offers and
 * the broker that reaches them. Read with inih when the library begins a listing. Every problem
 * becomes one message naming the file and, where there is one, the line; what is wrong is left out,
 * the rest is kept.
 */
#pragma once

#include "brokersection.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace builtin {

// The broker the devices are reached on, as [broker] gives it.
using devicesfile::BrokerSettings;

// What one device is sent on the broker.
struct MqttCommand
{
    std::string name; // the device's, for the lines told about it
    std::string topic;
    std::string payloadOn;
    std::string payloadOff;
    // For the device's own reports of its state.
    std::string preset;      // "tasmota", "shelly", "zigbee2mqtt"; empty for a command_topic
    std::string deviceTopic; // a preset device's TOPIC
    // A command_topic device's reports: all three or none; none means it is not checked.
    std::string stateTopic;
    std::string stateOn;
    std::string stateOff;
    int confirmWithinSeconds = 5; // 0: the state is not checked
    // Whether the preset can have the device switch itself off (failsafe_off), and the seconds
    // its on command asks for: what the line about a device that may still be on advises.
    bool failsafeSupported = false;
    std::optional<int> failsafeSeconds;
    // A firmware that keeps the failsafe as its own setting (tasmota's PulseTime): the on that
    // also sets it, sent instead of the plain on while this run has not set it on the device
    // (known by timerTopic) to this value. Empty: none.
    std::string timerTopic;
    std::string timerPayloadOn;

    friend auto operator<=>(const MqttCommand &, const MqttCommand &) = default;
};

struct ConfiguredDevice
{
    std::int32_t id = 0;
    std::string name;
    std::optional<MqttCommand> mqtt; // none: simulated

    friend bool operator==(const ConfiguredDevice &, const ConfiguredDevice &) = default;
};

// The program's own section of the devices file (it reads it itself): the library passes over it.
inline constexpr char kHomeAssistantSection[] = "homeassistant";

struct DevicesFile
{
    std::vector<ConfiguredDevice> devices; // in file order
    // A file that was read and has nothing but [broker] and [homeassistant]: the library offers
    // its demo devices, as without a file, so that a user can try Home Assistant at once. Any
    // other file offers only what it lists, so that a misspelt [device ...] or an emptied file
    // never has a demo device switched in place of the real one.
    bool offersDemoDevices = false;
    BrokerSettings broker;
    std::vector<std::string> errors; // in line order, ready to print

    friend bool operator==(const DevicesFile &, const DevicesFile &) = default;
};

// Nothing when there is no file at the path: the library offers its demo devices then.
std::optional<DevicesFile> readDevicesFile(const std::string &path);

} // namespace builtin
