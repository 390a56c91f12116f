/*
 * Asks Windows for the computer's name and joins PID and creation time into a tag.
 */
#include "thisprocess.h"

#include <windows.h>

#include <cstdio>

namespace mqtt {

// gethostname would need Winsock started first; the computer's NetBIOS name needs nothing.
std::string hostName()
{
    char host[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof host;
    if (!GetComputerNameA(host, &size))
        return {};
    // On success size is the length without the terminating zero.
    return std::string(host, size);
}

std::string processTag()
{
    std::string tag = std::to_string(GetCurrentProcessId());
    FILETIME created{}, exited{}, kernel{}, user{};
    // When the times cannot be read, the tag is the PID alone.
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        // A dash, at most 16 hex digits and the terminating zero need 18 bytes.
        char started[20] = "";
        std::snprintf(started, sizeof started, "-%llx",
                      static_cast<unsigned long long>(created.dwHighDateTime) << 32 |
                          created.dwLowDateTime);
        tag += started;
    }
    return tag;
}

} // namespace mqtt
