#include "filesettings.h"

#include "brokersection.h"
#include "configpaths.h"
#include "inisections.h"
#include "mqtttext.h"
#include "plugintexts.h"
#include "privatefile.h"
#include "settingvalues.h"

#include <algorithm>
#include <charconv>

namespace homeassistant {
namespace {

// As the device library's limit: a bigger file is more likely some other file.
constexpr std::size_t kLargestFile = 1024 * 1024;
constexpr std::string_view kKeys[] = {"discovery_prefix", "base_topic", "status_topic", "name",
                                      "enabled"};

bool holdsPassword(const std::vector<devicesfile::Section> &sections)
{
    return std::ranges::any_of(sections, [](const devicesfile::Section &section) {
        return std::ranges::any_of(section.settings, [](const devicesfile::Setting &setting) {
            return setting.key == "password";
        });
    });
}

// Topics are made by appending "/..." to these, so they name a level of their own.
bool validPrefix(std::string_view topic)
{
    return devicesfile::validTopic(topic) && !topic.starts_with('/') && !topic.ends_with('/') &&
           topic.find("//") == std::string_view::npos && !topic.starts_with('$');
}

// Shown as the device's name, and sent in the discovery payload.
bool validName(std::string_view name)
{
    return !name.empty() && name.size() <= kLongestName && devicesfile::validUtf8(name);
}

// The device library checks the key; an unreadable one here just leaves the default.
std::chrono::seconds longestConfirmWithin(const std::vector<devicesfile::Section> &sections,
                                          std::chrono::seconds longest)
{
    constexpr long kLongestTaken = 24 * 60 * 60;
    for (const devicesfile::Section &section : sections) {
        for (const devicesfile::Setting &setting : section.settings) {
            long seconds = 0;
            const char *end = setting.value.data() + setting.value.size();
            const auto [stop, error] = std::from_chars(setting.value.data(), end, seconds);
            if (setting.key == "confirm_within" && error == std::errc() && stop == end)
                longest = std::max(longest, std::chrono::seconds(std::min(seconds, kLongestTaken)));
        }
    }
    return longest;
}

} // namespace

FileSettings readFileSettings(const std::string &path, devicesfile::BrokerSettings &broker)
{
    FileSettings result;
    devicesfile::Problems problems(path);
    const auto finish = [&](bool usable) {
        result.usable = usable;
        result.problems = problems.messages();
        return result;
    };

    const devicesfile::OpenedFile file = devicesfile::openRegularFile(path);
    if (!file.stream) {
        problems.add(0, file.failure());
        return finish(false);
    }
    std::vector<devicesfile::Section> sections;
    if (!devicesfile::readSections(file.stream.get(), kLargestFile, sections, problems))
        return finish(false);
    if (holdsPassword(sections) && devicesfile::readableByOthers(file.mode)) {
        problems.add(0,
                     texts::passwordReadable(devicesfile::readableByOthersText(path, file.mode)));
        return finish(false);
    }

    result.longestConfirmWithin = longestConfirmWithin(sections, result.longestConfirmWithin);
    const auto section = std::ranges::find(sections, kSection, &devicesfile::Section::name);
    if (section == sections.end()) {
        problems.add(0, texts::sectionMissing());
        return finish(false);
    }
    bool broken = false;
    const devicesfile::Keyed values = devicesfile::keyed(*section, kKeys, problems, broken);
    result.discoveryPrefix = kDefaultDiscoveryPrefix;
    result.statusTopic = kDefaultStatusTopic;
    result.name = kDefaultName;
    for (const auto &[key, setting] : values) {
        if (key == "name") {
            if (!validName(setting->value)) {
                problems.add(setting->line,
                             texts::notAName(devicesfile::quoted(setting->value), kLongestName));
                broken = true;
            } else {
                result.name = setting->value;
            }
        } else if (key == "enabled") {
            if (setting->value == "true" || setting->value == "false") {
                result.enabled = setting->value == "true";
            } else {
                problems.add(
                    setting->line,
                    texts::notTrueOrFalse(std::string(key), devicesfile::quoted(setting->value)));
                broken = true;
            }
        } else if (!validPrefix(setting->value)) {
            problems.add(setting->line,
                         texts::notATopic(std::string(key), devicesfile::quoted(setting->value)));
            broken = true;
        } else if (key == "discovery_prefix") {
            result.discoveryPrefix = setting->value;
        } else if (key == "status_topic") {
            result.statusTopic = setting->value;
        } else {
            result.baseTopic = setting->value;
        }
    }

    const auto brokerSection =
        std::ranges::find(sections, devicesfile::kBrokerSection, &devicesfile::Section::name);
    const std::optional<devicesfile::BrokerSettings> settings =
        devicesfile::readBroker(brokerSection == sections.end() ? nullptr : &*brokerSection,
                                devicesfile::folderOf(path), problems);
    if (settings)
        broker = *settings;
    return finish(!broken && settings);
}

} // namespace homeassistant
