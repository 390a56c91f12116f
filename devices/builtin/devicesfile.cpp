#include "devicesfile.h"

#include "brokersection.h"
#include "builtintexts.h"
#include "configpaths.h"
#include "devicesections.h"
#include "devicesfiletexts.h"
#include "inisections.h"
#include "printabletext.h"
#include "privatefile.h"
#include "settingvalues.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace builtin {

using namespace devicesfile;

namespace {

// Far above any real list of devices; a bigger file is more likely some other file.
constexpr std::size_t kLargestFile = 1024 * 1024;

// "[Device Lampa]" for "[device Lampa]": inih keeps the case of a section name.
bool misspeltDeviceSection(const std::string &name)
{
    std::string lower = name;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) {
        return c < 0x80 ? char(std::tolower(c)) : char(c);
    });
    return isDeviceSection(lower);
}

std::string misspeltDeviceSectionText(const Section &section)
{
    constexpr std::size_t kPrefix = std::string_view("device ").size();
    const std::string &name = section.name;
    const std::string device = name.size() > kPrefix ? printableText(name.substr(kPrefix)) : "";
    return builtin::texts::misspeltDeviceSection(section.label(), device);
}

bool holdsPassword(const std::vector<Section> &sections)
{
    return std::ranges::any_of(sections, [](const Section &section) {
        return std::ranges::any_of(
            section.settings, [](const Setting &setting) { return setting.key == "password"; });
    });
}

} // namespace

std::optional<DevicesFile> readDevicesFile(const std::string &path)
{
    const OpenedFile file = openRegularFile(path);
    if (!file.stream && file.error == ENOENT)
        return std::nullopt;

    DevicesFile result;
    Problems problems(path);
    auto finish = [&] {
        result.errors = problems.messages();
        return result;
    };
    if (!file.stream) {
        problems.add(0, devicesfile::texts::nothingListed(file.failure()));
        return finish();
    }

    std::vector<Section> sections;
    if (!readSections(file.stream.get(), kLargestFile, sections, problems))
        return finish();

    if (holdsPassword(sections) && readableByOthers(file.mode)) {
        problems.add(
            0, builtin::texts::passwordReadableByOthers(readableByOthersText(path, file.mode)));
        return finish();
    }

    std::vector<DeviceDraft> drafts;
    bool othersThanOwn = false; // sections other than [broker] and [homeassistant]
    for (const Section &section : sections) {
        if (section.name == kBrokerSection || section.name == kHomeAssistantSection)
            continue;
        othersThanOwn = true;
        if (isDeviceSection(section.name)) {
            drafts.push_back(readDevice(section, problems));
        } else if (section.name.empty()) {
            for (const Setting &setting : section.settings)
                problems.add(setting.line, builtin::texts::beforeFirstSection(quoted(setting.key)));
        } else {
            problems.add(section.firstLine, misspeltDeviceSection(section.name)
                                                ? misspeltDeviceSectionText(section)
                                                : builtin::texts::unknownSection(section.label()));
        }
    }
    assignIds(drafts, problems);

    const auto broker = std::ranges::find(sections, kBrokerSection, &Section::name);
    const std::optional<BrokerSettings> settings =
        readBroker(broker == sections.end() ? nullptr : &*broker, folderOf(path), problems);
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
        problems.add(0, builtin::texts::brokerBroken());
    if (settings)
        result.broker = *settings;
    result.offersDemoDevices = !sections.empty() && !othersThanOwn;
    if (result.devices.empty() && !result.offersDemoDevices) {
        problems.add(0, builtin::texts::noDevicesListed());
    }
    return finish();
}

} // namespace builtin
