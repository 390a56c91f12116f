#include "devicesfile.h"

#include "inisections.h"
#include "presets.h"

#include <mosquitto.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string_view>

namespace builtin {
namespace {

constexpr std::string_view kBrokerSection = "broker";
constexpr std::string_view kDeviceSection = "device";
constexpr std::string_view kDevicePrefix = "device ";
constexpr std::string_view kBrokerKeys[] = {"host",          "port",   "username",  "password",
                                            "password_file", "cafile", "client_id", "exit_wait"};
constexpr std::string_view kDeviceKeys[] = {
    "id",           "preset",         "topic",       "command_topic", "payload_on", "payload_off",
    "failsafe_off", "confirm_within", "state_topic", "state_on",      "state_off"};
constexpr const char *kDefaultHost = "127.0.0.1";
constexpr int kDefaultPort = 1883;
constexpr int kDefaultTlsPort = 8883;
// inih cuts longer section names to this many bytes without a word, so a name that long may
// have lost its end.
constexpr std::size_t kLongestSection = 49;
// A file that holds a password must be private to its owner, as ssh wants of keys.
constexpr mode_t kReadableByOthers = S_IRGRP | S_IROTH;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// A path as it can be pasted into a shell.
std::string shellWord(const std::string &path)
{
    const bool plain = std::ranges::all_of(path, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@%", c);
    });
    if (plain)
        return path;
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string readableByOthers(const std::string &path, mode_t mode)
{
    char permissions[8];
    std::snprintf(permissions, sizeof permissions, "%04o", unsigned(mode & 07777));
    return "kan läsas av andra användare (rättigheter " + std::string(permissions) +
           ") och används därför inte. Gör den privat: chmod 600 " + shellWord(path);
}

bool validUtf8(const std::string &text)
{
    return mosquitto_validate_utf8(text.data(), int(text.size())) == MOSQ_ERR_SUCCESS;
}

bool validTopic(const std::string &topic)
{
    return !topic.empty() && validUtf8(topic) &&
           mosquitto_pub_topic_check(topic.c_str()) == MOSQ_ERR_SUCCESS;
}

template <typename T> std::optional<T> parseInteger(std::string_view text)
{
    T value{};
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string resolvedPath(const std::string &value, const std::string &directory)
{
    if (value.starts_with("~/")) {
        if (const char *home = std::getenv("HOME"); home && *home)
            return home + value.substr(1);
    }
    return value.starts_with('/') ? value : directory + "/" + value;
}

using Keyed = std::map<std::string_view, const Setting *>;

// A section's settings by key. An unknown or repeated key breaks the section.
Keyed keyed(const Section &section, std::span<const std::string_view> known, Problems &problems,
            bool &broken)
{
    Keyed values;
    for (const Setting &setting : section.settings) {
        const auto key = std::ranges::find(known, std::string_view(setting.key));
        if (key == known.end()) {
            problems.add(setting.line,
                         "okänd inställning " + quoted(setting.key) + " i " + section.label());
            broken = true;
        } else if (const auto [at, fresh] = values.emplace(*key, &setting); !fresh) {
            problems.add(setting.line, quoted(setting.key) + " står redan på rad " +
                                           std::to_string(at->second->line) + " i " +
                                           section.label());
            broken = true;
        }
    }
    return values;
}

const Setting *lookUp(const Keyed &values, std::string_view key)
{
    const auto found = values.find(key);
    return found == values.end() ? nullptr : found->second;
}

// The first line of a password file.
std::optional<std::string> readPasswordFile(const std::string &path, int line, Problems &problems)
{
    const std::string label = "lösenordsfilen " + path;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problems.add(line, label + " kan inte läsas: " + std::strerror(errno));
        return std::nullopt;
    }
    File file(fdopen(descriptor, "r"), &std::fclose);
    if (!file) {
        problems.add(line, label + " kan inte läsas: " + std::strerror(errno));
        close(descriptor);
        return std::nullopt;
    }
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        problems.add(line, label + " är ingen vanlig fil");
        return std::nullopt;
    }
    if (info.st_mode & kReadableByOthers) {
        problems.add(line, label + " " + readableByOthers(path, info.st_mode));
        return std::nullopt;
    }
    char *text = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = getline(&text, &capacity, file.get());
    std::string password = length > 0 ? std::string(text, std::size_t(length)) : std::string();
    std::free(text);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    if (password.empty()) {
        problems.add(line, label + " är tom");
        return std::nullopt;
    }
    return password;
}

// Nothing when [broker] has an error: no device that needs the broker is offered then.
std::optional<BrokerSettings> readBroker(const Section *section, const std::string &directory,
                                         Problems &problems)
{
    BrokerSettings broker;
    broker.host = kDefaultHost;
    if (!section) {
        broker.port = kDefaultPort;
        return broker;
    }
    bool broken = false;
    const Keyed values = keyed(*section, kBrokerKeys, problems, broken);
    auto fail = [&](int line, const std::string &text) {
        problems.add(line, text);
        broken = true;
    };
    for (const auto &[key, setting] : values) {
        if (setting->value.empty() && key != "port" && key != "exit_wait")
            fail(setting->line, std::string(key) + " i [broker] är tom");
    }
    if (broken)
        return std::nullopt;

    if (const Setting *host = lookUp(values, "host"))
        broker.host = host->value;
    if (const Setting *username = lookUp(values, "username"))
        broker.username = username->value;
    if (const Setting *clientId = lookUp(values, "client_id")) {
        broker.clientId = clientId->value;
        if (!validUtf8(broker.clientId))
            fail(clientId->line, "client_id i [broker] är inte giltig UTF-8");
    }
    const Setting *password = lookUp(values, "password");
    const Setting *passwordFile = lookUp(values, "password_file");
    if (password && passwordFile) {
        fail(passwordFile->line,
             "ange antingen password eller password_file i [broker], inte båda");
    } else if (password || passwordFile) {
        const Setting *given = password ? password : passwordFile;
        if (broker.username.empty())
            fail(given->line, given->key + " i [broker] kräver username");
        if (password) {
            broker.password = password->value;
        } else if (auto read = readPasswordFile(resolvedPath(passwordFile->value, directory),
                                                passwordFile->line, problems)) {
            broker.password = std::move(*read);
        } else {
            broken = true;
        }
    }
    if (const Setting *cafile = lookUp(values, "cafile")) {
        broker.cafile = resolvedPath(cafile->value, directory);
        if (access(broker.cafile.c_str(), R_OK) != 0)
            fail(cafile->line,
                 "cafile " + broker.cafile + " kan inte läsas: " + std::strerror(errno));
    }
    broker.port = broker.cafile.empty() ? kDefaultPort : kDefaultTlsPort;
    if (const Setting *port = lookUp(values, "port")) {
        const auto number = parseInteger<int>(port->value);
        if (number && *number >= 1 && *number <= 65535)
            broker.port = *number;
        else
            fail(port->line,
                 "port " + quoted(port->value) + " i [broker] är inget portnummer 1-65535");
    }
    if (const Setting *exitWait = lookUp(values, "exit_wait")) {
        const auto seconds = parseInteger<int>(exitWait->value);
        if (seconds && *seconds >= 0)
            broker.exitWait = std::chrono::seconds(*seconds);
        else
            fail(exitWait->line, "exit_wait " + quoted(exitWait->value) +
                                     " i [broker] är inget antal sekunder (0 eller fler)");
    }
    return broken ? std::nullopt : std::optional(broker);
}

struct DeviceDraft
{
    const Section *section = nullptr;
    const Setting *idSetting = nullptr;
    std::optional<std::int32_t> explicitId;
    bool broken = false;
    ConfiguredDevice device;
};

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
            fail(commandTopic->line, label() + " har både preset och command_topic; ange det ena");
        else if (!preset && !commandTopic)
            fail(m_section.firstLine, label() + " saknar preset eller command_topic");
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
            fail(m_section.firstLine, label() + " saknar ett enhetsnamn efter \"device \"");
        } else if (section.size() >= kLongestSection) {
            fail(m_section.firstLine,
                 "enhetsnamnet i " + label() + " är för långt; högst " +
                     std::to_string(kLongestSection - 1 - kDevicePrefix.size()) + " byte");
        } else if (!validUtf8(name)) {
            fail(m_section.firstLine, "enhetsnamnet i " + label() + " är inte giltig UTF-8");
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
            fail(id->line, "id " + quoted(id->value) + " i " + label() +
                               " är inget heltal från -2147483648 till 2147483647");
        }
    }

    // Keys that belong to another kind of device are an error, not something to pass over.
    void refuseOthers(std::initializer_list<std::string_view> allowed, const std::string &kind)
    {
        for (const auto &[key, setting] : m_values) {
            if (std::ranges::find(allowed, key) != allowed.end())
                continue;
            if (key == "failsafe_off") {
                fail(setting->line, "failsafe_off fungerar bara med preset " +
                                        failsafePresetNames() + ", inte med " + kind);
            } else if (key == "confirm_within") {
                fail(setting->line, "confirm_within fungerar bara med MQTT-enheter, inte med " +
                                        kind + " i " + label());
            } else {
                fail(setting->line, quoted(key) + " hör inte till " + kind + " i " + label());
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
            fail(failsafe->line, "failsafe_off " + quoted(failsafe->value) + " i " + label() +
                                     " är inget antal sekunder (1 eller fler)");
            return std::nullopt;
        }
        return seconds;
    }

    void readPreset(const Setting &setting)
    {
        const Preset *preset = findPreset(setting.value);
        if (!preset) {
            fail(setting.line, "okänd preset " + quoted(setting.value) + " i " + label() +
                                   "; välj " + presetNames());
            return;
        }
        const std::string kind = "preset " + std::string(preset->name);
        if (!preset->commandTopic) {
            refuseOthers({"id", "preset"}, kind);
            return;
        }
        if (preset->failsafe)
            refuseOthers({"id", "preset", "topic", "confirm_within", "failsafe_off"}, kind);
        else
            refuseOthers({"id", "preset", "topic", "confirm_within"}, kind);
        const std::optional<int> failsafe = preset->failsafe ? readFailsafe() : std::nullopt;
        const Setting *topic = value("topic");
        if (!topic) {
            fail(m_section.firstLine, label() + " saknar topic (" + kind + ")");
            return;
        }
        MqttCommand command;
        command.topic = preset->commandTopic(topic->value);
        command.payloadOn = preset->payload(true, failsafe);
        command.payloadOff = preset->payload(false, failsafe);
        command.preset = preset->name;
        command.deviceTopic = topic->value;
        if (topic->value.empty() || !validTopic(command.topic)) {
            failTopic(*topic, "skicka till");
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
            failTopic(topic, "skicka till");
        MqttCommand command;
        command.topic = topic.value;
        for (auto [key, payload] : {std::pair{"payload_on", &command.payloadOn},
                                    std::pair{"payload_off", &command.payloadOff}}) {
            const Setting *given = value(key);
            if (!given)
                fail(m_section.firstLine, label() + " saknar " + key);
            else if (given->value.empty())
                fail(given->line, std::string(key) + " i " + label() + " är tom");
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
            fail(line,
                 label() + " har " + joined(given) + " men saknar " + joined(missing) +
                     "; ange state_topic, state_on och state_off tillsammans eller ingen av dem");
            return;
        }
        const Setting &topic = *value("state_topic");
        if (!validTopic(topic.value)) {
            failTopic(topic, "lyssna på");
            return;
        }
        for (const auto &[key, field] : keys) {
            const Setting &setting = *value(key);
            if (setting.value.empty())
                fail(setting.line, std::string(key) + " i " + label() + " är tom");
            *field = setting.value;
        }
        if (!command.stateOn.empty() && command.stateOn == command.stateOff)
            fail(value("state_off")->line,
                 "state_on och state_off i " + label() + " är lika; de måste skilja sig åt");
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
            fail(confirm->line, "confirm_within " + quoted(confirm->value) + " i " + label() +
                                    " är inget antal sekunder (0 eller fler)");
    }

    static std::string joined(const std::vector<std::string> &keys)
    {
        std::string text;
        for (std::size_t i = 0; i < keys.size(); ++i)
            text += (i == 0 ? "" : i + 1 == keys.size() ? " och " : ", ") + keys[i];
        return text;
    }

    void failTopic(const Setting &topic, const std::string &use)
    {
        fail(topic.line, topic.key + " " + quoted(topic.value) + " i " + label() +
                             " går inte att " + use +
                             ": tom, inte giltig UTF-8 eller med + eller #");
    }

    const Section &m_section;
    Problems &m_problems;
    DeviceDraft m_draft;
    Keyed m_values;
};

// Explicit ids first, then 1, 2, 3 ... in file order, skipping ids in use. A broken section
// still takes its id, so that breaking or mending one never renumbers the devices after it:
// the program remembers devices by id.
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
        problems.add(draft.idSetting->line, "id " + std::to_string(*draft.explicitId) + " i " +
                                                draft.section->label() + " används redan av " +
                                                owner->second->section->label());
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

bool holdsPassword(const std::vector<Section> &sections)
{
    return std::ranges::any_of(sections, [](const Section &section) {
        return std::ranges::any_of(
            section.settings, [](const Setting &setting) { return setting.key == "password"; });
    });
}

} // namespace

std::string devicesFilePath()
{
    // The XDG rule: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
    std::string base;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/Brisolva/devices.ini";
}

std::optional<DevicesFile> readDevicesFile(const std::string &path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT)
        return std::nullopt;

    DevicesFile result;
    Problems problems(path);
    auto finish = [&] {
        result.errors = problems.messages();
        return result;
    };
    if (descriptor < 0) {
        problems.add(0, std::string("kan inte läsas: ") + std::strerror(errno) +
                            "; inga enheter listas");
        return finish();
    }
    File file(fdopen(descriptor, "r"), &std::fclose);
    if (!file) {
        problems.add(0, std::string("kan inte läsas: ") + std::strerror(errno) +
                            "; inga enheter listas");
        close(descriptor);
        return finish();
    }
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        problems.add(0, "är ingen vanlig fil; inga enheter listas");
        return finish();
    }

    std::vector<Section> sections;
    if (!readSections(file.get(), sections, problems))
        return finish();

    if (holdsPassword(sections) && (info.st_mode & kReadableByOthers)) {
        problems.add(0, "filen har ett lösenord men " + readableByOthers(path, info.st_mode) +
                            " Inga enheter listas.");
        return finish();
    }

    std::vector<DeviceDraft> drafts;
    for (const Section &section : sections) {
        if (section.name == kBrokerSection)
            continue;
        if (section.name.starts_with(kDevicePrefix) || section.name == kDeviceSection) {
            drafts.push_back(DeviceReader(section, problems).read());
        } else if (section.name.empty()) {
            for (const Setting &setting : section.settings)
                problems.add(setting.line, quoted(setting.key) + " står före första [avsnitt]");
        } else {
            problems.add(section.firstLine, "okänt avsnitt " + section.label() +
                                                "; avsnitten heter [broker] och [device NAMN]");
        }
    }
    assignIds(drafts, problems);

    const auto broker = std::ranges::find(sections, kBrokerSection, &Section::name);
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::optional<BrokerSettings> settings =
        readBroker(broker == sections.end() ? nullptr : &*broker, directory, problems);
    bool leftOut = false;
    for (DeviceDraft &draft : drafts) {
        if (draft.broken)
            continue;
        if (draft.device.mqtt && !settings) {
            leftOut = true;
            continue;
        }
        result.devices.push_back(std::move(draft.device));
    }
    if (leftOut)
        problems.add(0, "[broker] har fel, så inga MQTT-enheter listas");
    if (settings)
        result.broker = *settings;
    return finish();
}

} // namespace builtin
