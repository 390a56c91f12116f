/*
 * Finds the devices file and the home folder from environment variables, read anew at each call,
 * with '/' as the one separator.
 */
#include "configpaths.h"

#include <cstdlib>

namespace devicesfile {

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

bool isSeparator(char c)
{
    return c == '/';
}

bool isAbsolutePath(const std::string &path)
{
    return path.starts_with('/');
}

std::string homeFolder()
{
    // An unset HOME has to become "" here, since a std::string must not be built from a null
    // pointer.
    const char *home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace devicesfile
