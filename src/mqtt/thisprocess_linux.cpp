/*
 * Asks the system for both names anew at each call.
 */
#include "thisprocess.h"

#include <unistd.h>

namespace mqtt {

std::string hostName()
{
    char host[256] = "";
    // One byte less is offered, so the zero at the end always stays.
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    return host;
}

std::string processTag()
{
    return std::to_string(getpid());
}

} // namespace mqtt
