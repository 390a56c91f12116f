#include "fakename.h"

#include <stdlib.h>
#include <string.h>

fake_name fake_hand_over(const char *utf8)
{
    return strdup(utf8);
}

const char *fake_environment(const char *name)
{
    return getenv(name);
}
