#include "devicesfile.h"

#include "brokersection.h"
#include "configpaths.h"
#include "devicesections.h"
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

std::string deviceSectionHint(const std::string &name)
{
    constexpr std::size_t kPrefix = std::string_view("device ").size();
    const std::string device = name.size() > kPrefix ? name.substr(kPrefix) : "NAMN";
    return "; menar du [device " + printableText(device) + "]?";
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
        problems.add(0, file.failure() + "; inga enheter listas");
        return finish();
    }

    std::vector<Section> sections;
    if (!readSections(file.stream.get(), kLargestFile, sections, problems))
        return finish();

    if (holdsPassword(sections) && readableByOthers(file.mode)) {
        problems.add(0, "filen har ett lösenord men " + readableByOthersText(path, file.mode) +
                            " Inga enheter listas.");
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
                problems.add(setting.line, quoted(setting.key) + " står före första [avsnitt]");
        } else {
            const std::string hint =
                misspeltDeviceSection(section.name) ? deviceSectionHint(section.name) : ";";
            problems.add(section.firstLine,
                         "okänt avsnitt " + section.label() + hint +
                             " avsnitten heter [broker], [homeassistant] och [device NAMN]");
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
        problems.add(0, "[broker] har fel, så inga MQTT-enheter listas");
    if (settings)
        result.broker = *settings;
    result.offersDemoDevices = !sections.empty() && !othersThanOwn;
    if (result.devices.empty() && !result.offersDemoDevices) {
        problems.add(0, "inga enheter listas; demoenheterna erbjuds bara utan enhetsfil eller med "
                        "enbart [broker] och [homeassistant] i den");
    }
    return finish();
}

} // namespace builtin
