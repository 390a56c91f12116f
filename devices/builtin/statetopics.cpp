#include "statetopics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace builtin {
namespace {

using nlohmann::json;

bool sameWord(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Tasmota's StateText may be changed to lower case, so the words count, not their case.
std::optional<bool> word(std::string_view payload, std::string_view yes, std::string_view no)
{
    if (sameWord(payload, yes))
        return true;
    if (sameWord(payload, no))
        return false;
    return std::nullopt;
}

std::optional<json> parsed(std::string_view payload)
{
    json value = json::parse(payload, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

std::optional<bool> wordMember(const json &object, const char *key, std::string_view yes,
                               std::string_view no)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return word(found->get_ref<const std::string &>(), yes, no);
}

std::optional<bool> boolMember(const json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<bool> tasmotaResult(std::string_view payload)
{
    const std::optional<json> result = parsed(payload);
    if (!result)
        return std::nullopt;
    // A device with several relays answers a POWER command for its first one as POWER1.
    if (const std::optional<bool> power = wordMember(*result, "POWER", "ON", "OFF"))
        return power;
    return wordMember(*result, "POWER1", "ON", "OFF");
}

std::optional<bool> shellyEvents(std::string_view payload)
{
    const std::optional<json> event = parsed(payload);
    if (!event)
        return std::nullopt;
    const auto method = event->find("method");
    if (method == event->end() || *method != "NotifyStatus")
        return std::nullopt;
    const auto params = event->find("params");
    if (params == event->end() || !params->is_object())
        return std::nullopt;
    const auto output = params->find("switch:0");
    if (output == params->end() || !output->is_object())
        return std::nullopt;
    return boolMember(*output, "output");
}

std::optional<bool> zigbee2mqttOnline(std::string_view payload)
{
    // Zigbee2MQTT 1.x sends the bare word unless told otherwise; 2.x always sends JSON.
    if (const std::optional<bool> bare = word(payload, "online", "offline"))
        return bare;
    const std::optional<json> availability = parsed(payload);
    if (!availability)
        return std::nullopt;
    return wordMember(*availability, "state", "online", "offline");
}

} // namespace

bool isAvailability(ReportFormat format)
{
    return format == ReportFormat::TasmotaLwt || format == ReportFormat::ShellyOnline ||
           format == ReportFormat::Zigbee2mqttOnline;
}

std::vector<StateTopic> stateTopics(const MqttCommand &command)
{
    if (command.confirmWithinSeconds <= 0)
        return {};
    const std::string &topic = command.deviceTopic;
    if (command.preset == "tasmota") {
        return {{"stat/" + topic + "/POWER", ReportFormat::TasmotaPower, {}, {}},
                {"stat/" + topic + "/RESULT", ReportFormat::TasmotaResult, {}, {}},
                {"tele/" + topic + "/LWT", ReportFormat::TasmotaLwt, {}, {}}};
    }
    if (command.preset == "shelly") {
        return {{topic + "/status/switch:0", ReportFormat::ShellyStatus, {}, {}},
                {topic + "/events/rpc", ReportFormat::ShellyEvents, {}, {}},
                {topic + "/online", ReportFormat::ShellyOnline, {}, {}}};
    }
    if (command.preset == "zigbee2mqtt") {
        return {
            {"zigbee2mqtt/" + topic, ReportFormat::Zigbee2mqttState, {}, {}},
            {"zigbee2mqtt/" + topic + "/availability", ReportFormat::Zigbee2mqttOnline, {}, {}}};
    }
    if (command.preset.empty() && !command.stateTopic.empty())
        return {
            {command.stateTopic, ReportFormat::GivenPayloads, command.stateOn, command.stateOff}};
    return {};
}

std::optional<bool> readReport(const StateTopic &topic, std::string_view payload)
{
    switch (topic.format) {
    case ReportFormat::TasmotaPower:
        return word(payload, "ON", "OFF");
    case ReportFormat::TasmotaResult:
        return tasmotaResult(payload);
    case ReportFormat::TasmotaLwt:
        return word(payload, "Online", "Offline");
    case ReportFormat::ShellyStatus:
        if (const std::optional<json> status = parsed(payload))
            return boolMember(*status, "output");
        return std::nullopt;
    case ReportFormat::ShellyEvents:
        return shellyEvents(payload);
    case ReportFormat::ShellyOnline:
        return word(payload, "true", "false");
    case ReportFormat::Zigbee2mqttState:
        if (const std::optional<json> state = parsed(payload))
            return wordMember(*state, "state", "ON", "OFF");
        return std::nullopt;
    case ReportFormat::Zigbee2mqttOnline:
        return zigbee2mqttOnline(payload);
    case ReportFormat::GivenPayloads:
        if (payload == topic.on)
            return true;
        if (payload == topic.off)
            return false;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace builtin
