/*
 * Where a device reports its own state and whether it is on the network, per preset, and how
 * those reports read. Only what the devices' firmwares publish by themselves is used.
 */
#pragma once

#include "devicesfile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace builtin {

enum class ReportFormat
{
    TasmotaPower,      // stat/TOPIC/POWER: ON or OFF
    TasmotaResult,     // stat/TOPIC/RESULT: {"POWER":"ON"}
    TasmotaLwt,        // tele/TOPIC/LWT: Online or Offline, retained
    ShellyStatus,      // TOPIC/status/switch:0: {"id":0,"output":true,...}
    ShellyEvents,      // TOPIC/events/rpc: NotifyStatus with "switch:0":{"output":true}
    ShellyOnline,      // TOPIC/online: true or false, retained
    Zigbee2mqttState,  // zigbee2mqtt/TOPIC: {"state":"ON",...}
    Zigbee2mqttOnline, // zigbee2mqtt/TOPIC/availability: online, or {"state":"online"}
    GivenPayloads,     // a command_topic device's state_topic: state_on or state_off
};

struct StateTopic
{
    std::string topic;
    ReportFormat format;
    std::string on;  // GivenPayloads only
    std::string off; // GivenPayloads only
};

// Whether a report is about the device's network presence rather than its switch.
bool isAvailability(ReportFormat format);

// The topics to listen on for one device; none when its state is not checked.
std::vector<StateTopic> stateTopics(const MqttCommand &command);

// What a report says: on (or online) true, off (or offline) false; nothing when it says
// neither, as a JSON report about other things than the switch does.
std::optional<bool> readReport(const StateTopic &topic, std::string_view payload);

} // namespace builtin
