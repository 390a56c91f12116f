/*
 * The accounts that every user of a Windows computer is in (Everyone, Authenticated Users,
 * Users, Interactive), as an access list's entries name them: a right given to one of them is
 * given to every user.
 */
#pragma once

#include <windows.h>

#include <string>

namespace common {

// The shown name of the first such account that the list allows any of rights, in an entry for
// the object itself; empty when there is none. The list must be there: a missing one allows
// everything to everyone.
std::string everyAccountAllowed(const ACL &list, ACCESS_MASK rights);

} // namespace common
