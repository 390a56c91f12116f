#include "configpaths.h"

#include <cctype>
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

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isAbsolutePath(const std::string &path)
{
    // A drive-relative "C:x" is taken as it is too: put after a folder it names no file at all.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return true;
    return !path.empty() && isSeparator(path[0]);
}

std::string homeFolder()
{
    // Wine hands a Linux HOME on to Windows programs; the profile is the Windows user's home.
    const char *profile = std::getenv("USERPROFILE");
    return profile ? profile : "";
}

} // namespace devicesfile
