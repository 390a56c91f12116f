/*
 * Copies the name with strdup, so an embedded NUL would end it.
 */
#include "devicename.h"

#include <cstring>

namespace builtin {

NameText handOverName(const std::string &utf8)
{
    return strdup(utf8.c_str());
}

} // namespace builtin
