#include "devicesections.h"

#include "builtintexts.h"
#include "mqtttext.h"
#include "presets.h"
#include "printabletext.h"
#include "settingvalues.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace builtin {

using namespace devicesfile;

namespace {

constexpr std::string_view kDeviceSection = "device";
constexpr std::string_view kDevicePrefix = "device ";
constexpr std::string_view kDeviceKeys[] = {
    "id",           "preset",         "topic",       "command_topic", "payload_on", "payload_off",
    "failsafe_off", "confirm_within", "state_topic", "state_on",      "state_off"};
// inih cuts longer section names to this many bytes without a word, so a name that long may
// have lost its end.
constexpr std::size_t kLongestSection = 49;

class DeviceReader
{
public:
    DeviceReader(const Section &section, Problems &problems)
        : m_section(section), m_problems(problems)
    {
        m_draft.section = &section;
    }

    DeviceDraft read()
    {
        readName();
        m_values = keyed(m_section, kDeviceKeys, m_problems, m_draft.broken);
        readId();
        const Setting *preset = value("preset");
        const Setting *commandTopic = value("command_topic");
        if (preset && commandTopic)
            fail(commandTopic->line, texts::presetAndCommandTopic(label()));
        else if (!preset && !commandTopic)
            fail(m_section.firstLine, texts::presetOrCommandTopicMissing(label()));
        else if (preset)
            readPreset(*preset);
        else
            readCommandTopic(*commandTopic);
        return std::move(m_draft);
    }

private:
    std::string label() const { return m_section.label(); }
    const Setting *value(std::string_view key) const { return lookUp(m_values, key); }

    void fail(int line, const std::string &text)
    {
        m_problems.add(line, text);
        m_draft.broken = true;
    }

    void readName()
    {
        const std::string &section = m_section.name;
        std::string name = section.size() > kDevicePrefix.size()
                               ? section.substr(kDevicePrefix.size())
                               : std::string();
        if (name.empty()) {
            fail(m_section.firstLine, texts::deviceNameMissing(label()));
        } else if (section.size() >= kLongestSection) {
            fail(m_section.firstLine,
                 texts::deviceNameTooLong(label(), kLongestSection - 1 - kDevicePrefix.size()));
        } else if (hasControlCharacter(name)) {
            fail(m_section.firstLine, texts::deviceNameControlCharacter(label()));
        } else if (!validUtf8(name)) {
            fail(m_section.firstLine, texts::deviceNameNotUtf8(label()));
        }
        m_draft.device.name = std::move(name);
    }

    void readId()
    {
        const Setting *id = value("id");
        if (!id)
            return;
        m_draft.idSetting = id;
        m_draft.explicitId = parseInteger<std::int32_t>(id->value);
        if (!m_draft.explicitId) {
            fail(id->line, texts::badId(quoted(id->value), label()));
        }
    }

    // Keys that belong to another kind of device are an error, not something to pass over.
    void refuseOthers(std::initializer_list<std::string_view> allowed, const std::string &kind)
    {
        for (const auto &[key, setting] : m_values) {
            if (std::ranges::find(allowed, key) != allowed.end())
                continue;
            if (key == "failsafe_off") {
                fail(setting->line, texts::failsafeOnlyWithPresets(failsafePresetNames(), kind));
            } else if (key == "confirm_within") {
                fail(setting->line, texts::confirmWithinOnlyMqtt(kind, label()));
            } else {
                fail(setting->line, texts::notForKind(quoted(key), kind, label()));
            }
        }
    }

    std::optional<int> readFailsafe()
    {
        const Setting *failsafe = value("failsafe_off");
        if (!failsafe)
            return std::nullopt;
        const auto seconds = parseInteger<int>(failsafe->value);
        if (!seconds || *seconds < 1) {
            fail(failsafe->line, texts::badFailsafe(quoted(failsafe->value), label()));
            return std::nullopt;
        }
        return seconds;
    }

    void readPreset(const Setting &setting)
    {
        const Preset *preset = findPreset(setting.value);
        if (!preset) {
            fail(setting.line, texts::unknownPreset(quoted(setting.value), label(), presetNames()));
            return;
        }
        const std::string kind = texts::presetKind(std::string(preset->name));
        if (!preset->commandTopic) {
            refuseOthers({"id", "preset"}, kind);
            return;
        }
        if (preset->failsafe)
            refuseOthers({"id", "preset", "topic", "confirm_within", "failsafe_off"}, kind);
        else
            refuseOthers({"id", "preset", "topic", "confirm_within"}, kind);
        std::optional<int> failsafe = preset->failsafe ? readFailsafe() : std::nullopt;
        if (failsafe && preset->name == "tasmota" && *failsafe > kLongestTasmotaPulse) {
            fail(value("failsafe_off")->line,
                 texts::failsafeTooLongForTasmota(*failsafe, label(), kLongestTasmotaPulse));
            failsafe.reset();
        }
        const Setting *topic = value("topic");
        if (!topic) {
            fail(m_section.firstLine, texts::topicMissing(label(), kind));
            return;
        }
        MqttCommand command;
        command.topic = preset->commandTopic(topic->value);
        command.payloadOn = preset->payload(true, failsafe);
        command.payloadOff = preset->payload(false, failsafe);
        command.preset = preset->name;
        command.deviceTopic = topic->value;
        command.failsafeSupported = preset->failsafe;
        command.failsafeSeconds = failsafe;
        if (failsafe && preset->timerTopic) {
            command.timerTopic = preset->timerTopic(topic->value);
            command.timerPayloadOn = preset->timerPayloadOn(*failsafe);
        }
        if (topic->value.empty() || !validTopic(command.topic)) {
            failTopic(*topic, texts::sendTo());
            return;
        }
        readConfirmWithin(command);
        m_draft.device.mqtt = std::move(command);
    }

    void readCommandTopic(const Setting &topic)
    {
        refuseOthers({"id", "command_topic", "payload_on", "payload_off", "confirm_within",
                      "state_topic", "state_on", "state_off"},
                     "command_topic");
        if (!validTopic(topic.value))
            failTopic(topic, texts::sendTo());
        MqttCommand command;
        command.topic = topic.value;
        for (auto [key, payload] : {std::pair{"payload_on", &command.payloadOn},
                                    std::pair{"payload_off", &command.payloadOff}}) {
            const Setting *given = value(key);
            if (!given)
                fail(m_section.firstLine, texts::settingMissing(label(), key));
            else if (given->value.empty())
                fail(given->line, texts::valueEmpty(key, label()));
            else
                *payload = given->value;
        }
        readState(command);
        readConfirmWithin(command);
        m_draft.device.mqtt = std::move(command);
    }

    // A state check needs the topic and both reports; half of it would check nothing.
    void readState(MqttCommand &command)
    {
        const std::pair<const char *, std::string *> keys[] = {{"state_topic", &command.stateTopic},
                                                               {"state_on", &command.stateOn},
                                                               {"state_off", &command.stateOff}};
        std::vector<std::string> given;
        std::vector<std::string> missing;
        int line = 0;
        for (const auto &[key, field] : keys) {
            const Setting *setting = value(key);
            if (!setting) {
                missing.push_back(key);
                continue;
            }
            given.push_back(key);
            line = line == 0 ? setting->line : std::min(line, setting->line);
        }
        if (given.empty())
            return;
        if (!missing.empty()) {
            fail(line, texts::stateIncomplete(label(), texts::allOf(given), texts::allOf(missing)));
            return;
        }
        const Setting &topic = *value("state_topic");
        if (!validTopic(topic.value)) {
            failTopic(topic, texts::listenTo());
            return;
        }
        for (const auto &[key, field] : keys) {
            const Setting &setting = *value(key);
            if (setting.value.empty())
                fail(setting.line, texts::valueEmpty(key, label()));
            *field = setting.value;
        }
        if (!command.stateOn.empty() && command.stateOn == command.stateOff)
            fail(value("state_off")->line, texts::stateOnEqualsOff(label()));
        // The broker sends a client its own publish back on a topic it listens to: every
        // command would confirm itself, with no device there.
        if (command.stateTopic == command.topic &&
            (command.stateOn == command.payloadOn || command.stateOff == command.payloadOff)) {
            fail(topic.line, texts::stateEchoesCommand(label()));
        }
    }

    void readConfirmWithin(MqttCommand &command)
    {
        const Setting *confirm = value("confirm_within");
        if (!confirm)
            return;
        const auto seconds = parseInteger<int>(confirm->value);
        if (seconds && *seconds >= 0)
            command.confirmWithinSeconds = *seconds;
        else
            fail(confirm->line, texts::badConfirmWithin(quoted(confirm->value), label()));
    }

    void failTopic(const Setting &topic, const std::string &use)
    {
        const std::string &value = topic.value;
        std::string why;
        if (value.empty())
            why = texts::topicEmpty();
        else if (hasControlCharacter(value))
            why = texts::topicControlCharacter();
        else if (value.find_first_of("+#") != std::string::npos)
            why = texts::topicWildcard();
        else
            why = texts::topicNotUtf8OrTooLong();
        fail(topic.line, texts::topicUnusable(topic.key, quoted(value), label(), use, why));
    }

    const Section &m_section;
    Problems &m_problems;
    DeviceDraft m_draft;
    Keyed m_values;
};

} // namespace

bool isDeviceSection(std::string_view name)
{
    return name.starts_with(kDevicePrefix) || name == kDeviceSection;
}

DeviceDraft readDevice(const Section &section, Problems &problems)
{
    return DeviceReader(section, problems).read();
}

// Explicit ids first, then 1, 2, 3 ... in file order, skipping ids in use. A broken section
// still takes its id, so that breaking or mending one never renumbers the devices after it: the
// program remembers a device by its name, but the ids are what the switching lines print.
void assignIds(std::vector<DeviceDraft> &drafts, Problems &problems)
{
    std::map<std::int32_t, const DeviceDraft *> used;
    for (DeviceDraft &draft : drafts) {
        if (!draft.explicitId)
            continue;
        const auto [owner, fresh] = used.emplace(*draft.explicitId, &draft);
        if (fresh) {
            draft.device.id = *draft.explicitId;
            continue;
        }
        problems.add(draft.idSetting->line,
                     texts::idInUse(*draft.explicitId, draft.section->label(),
                                    owner->second->section->label()));
        draft.broken = true;
    }
    std::int32_t next = 1;
    for (DeviceDraft &draft : drafts) {
        if (draft.explicitId)
            continue;
        while (used.contains(next))
            ++next;
        draft.device.id = next;
        used.emplace(next, &draft);
    }
}

} // namespace builtin
