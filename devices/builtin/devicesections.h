/*
 * The [device NAME] sections of the devices file: each device as its section describes it, and
 * the ids of them all.
 */
#pragma once

#include "devicesfile.h"
#include "inisections.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace builtin {

// "[device NAME]", and "[device]", which lacks its name.
bool isDeviceSection(std::string_view name);

// A device as its section describes it, before the ids are handed out.
struct DeviceDraft
{
    const devicesfile::Section *section = nullptr;
    const devicesfile::Setting *idSetting = nullptr;
    std::optional<std::int32_t> explicitId;
    bool broken = false; // told, and not to be listed
    ConfiguredDevice device;
};

DeviceDraft readDevice(const devicesfile::Section &section, devicesfile::Problems &problems);

// Gives every draft its id; an id given twice breaks the later section.
void assignIds(std::vector<DeviceDraft> &drafts, devicesfile::Problems &problems);

} // namespace builtin
