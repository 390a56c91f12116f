#include "testplatform.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>

bool permissionsMayNotStopWrites()
{
    return ::geteuid() == 0;
}

int quotaExceededErrno()
{
    return EDQUOT;
}

std::string groupNameOf(unsigned id)
{
    const group *found = getgrgid(id);
    return found ? found->gr_name : std::to_string(id);
}
