#include "fakename.h"

#include <string.h>

fake_name fake_hand_over(const char *utf8)
{
    return strdup(utf8);
}
