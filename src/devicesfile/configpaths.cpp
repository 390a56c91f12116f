/*
 * Takes paths apart and joins them as plain text, by the platform's isSeparator and
 * isAbsolutePath, without asking the file system.
 */
#include "configpaths.h"

#include <algorithm>

namespace devicesfile {

std::string folderOf(const std::string &path)
{
    const auto slash = std::find_if(path.rbegin(), path.rend(), isSeparator);
    // base() points just past the last separator, so one step back leaves it out: "/a/b.ini" gives
    // "/a".
    return slash == path.rend() ? "." : std::string(path.begin(), slash.base() - 1);
}

std::string resolvedPath(const std::string &value, const std::string &folder)
{
    if (value.size() >= 2 && value[0] == '~' && isSeparator(value[1])) {
        if (const std::string home = homeFolder(); !home.empty())
            return home + value.substr(1);
    }
    return isAbsolutePath(value) ? value : folder + "/" + value;
}

} // namespace devicesfile
