#include "testplatform.h"

bool permissionsMayNotStopWrites()
{
    return true;
}

int quotaExceededErrno()
{
    return 0;
}

// Files have no owning group on Windows.
std::string groupNameOf(unsigned id)
{
    return std::to_string(id);
}
