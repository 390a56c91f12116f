#include "presets.h"

#include "builtintexts.h"

#include <algorithm>
#include <vector>

namespace builtin {
namespace {

// The failsafe rides only on the on command: an off needs no time limit.
std::string failsafeField(std::string_view key, bool on, std::optional<int> seconds)
{
    return on && seconds ? ",\"" + std::string(key) + "\":" + std::to_string(*seconds) : "";
}

std::string tasmotaTopic(std::string_view topic)
{
    return "cmnd/" + std::string(topic) + "/POWER";
}

std::string tasmotaPayload(bool on, std::optional<int>)
{
    return on ? "ON" : "OFF";
}

std::string tasmotaBacklogTopic(std::string_view topic)
{
    return "cmnd/" + std::string(topic) + "/Backlog";
}

// PulseTime 1..111 is tenths of a second, 112..64900 seconds plus 100; 0 clears it. The device
// keeps it and times every on with it, one from its own button as well. Set before the on in one
// Backlog, so that this on is timed too.
std::string tasmotaTimerOn(int seconds)
{
    const int pulseTime = seconds <= 11 ? seconds * 10 : seconds + 100;
    return "PulseTime " + std::to_string(pulseTime) + "; Power ON";
}

std::string shellyTopic(std::string_view topic)
{
    return std::string(topic) + "/rpc";
}

std::string shellyPayload(bool on, std::optional<int> failsafe)
{
    return std::string(R"({"id":1,"src":"brisolva","method":"Switch.Set","params":{"id":0,"on":)") +
           (on ? "true" : "false") + failsafeField("toggle_after", on, failsafe) + "}}";
}

std::string zigbee2mqttTopic(std::string_view topic)
{
    return "zigbee2mqtt/" + std::string(topic) + "/set";
}

std::string zigbee2mqttPayload(bool on, std::optional<int> failsafe)
{
    return std::string(R"({"state":)") + (on ? R"("ON")" : R"("OFF")") +
           failsafeField("on_time", on, failsafe) + "}";
}

constexpr Preset kPresets[] = {
    {"tasmota", tasmotaTopic, tasmotaPayload, true, tasmotaBacklogTopic, tasmotaTimerOn},
    {"shelly", shellyTopic, shellyPayload, true},
    {"zigbee2mqtt", zigbee2mqttTopic, zigbee2mqttPayload, true},
    {"simulated", nullptr, nullptr, false},
};

template <typename Keep> std::vector<std::string> namesOf(Keep keep)
{
    std::vector<std::string> kept;
    for (const Preset &preset : kPresets) {
        if (keep(preset))
            kept.emplace_back(preset.name);
    }
    return kept;
}

} // namespace

std::span<const Preset> presets()
{
    return kPresets;
}

const Preset *findPreset(std::string_view name)
{
    const auto found = std::ranges::find(kPresets, name, &Preset::name);
    return found == std::end(kPresets) ? nullptr : found;
}

std::string presetNames()
{
    return texts::oneOf(namesOf([](const Preset &) { return true; }));
}

std::string failsafePresetNames()
{
    return texts::allOf(namesOf([](const Preset &preset) { return preset.failsafe; }));
}

} // namespace builtin
