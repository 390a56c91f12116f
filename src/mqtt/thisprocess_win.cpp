#include "thisprocess.h"

#include <windows.h>

namespace mqtt {

// gethostname would need Winsock started first; the computer's NetBIOS name needs nothing.
std::string hostName()
{
    char host[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof host;
    if (!GetComputerNameA(host, &size))
        return {};
    return std::string(host, size);
}

unsigned long processId()
{
    return GetCurrentProcessId();
}

} // namespace mqtt
