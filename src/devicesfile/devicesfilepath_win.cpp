#include "configpaths.h"

#include <cstdlib>

namespace devicesfile {

// The user's roaming settings folder, where Windows programs keep files the user edits.
std::string devicesFilePath()
{
    const char *appData = std::getenv("APPDATA");
    if (!appData || !*appData)
        return {};
    return std::string(appData) + "/Brisolva/devices.ini";
}

} // namespace devicesfile
