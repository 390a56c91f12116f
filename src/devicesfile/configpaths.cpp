#include "configpaths.h"

#include <cstdlib>

namespace devicesfile {

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string resolvedPath(const std::string &value, const std::string &folder)
{
    if (value.starts_with("~/")) {
        if (const char *home = std::getenv("HOME"); home && *home)
            return home + value.substr(1);
    }
    return value.starts_with('/') ? value : folder + "/" + value;
}

} // namespace devicesfile
