/*
 * Whether code in a file may be loaded: as ssh refuses a key that someone else could have
 * written, a library is refused when another user could have put code into it. Qt-free: the
 * program checks its device library with it, and the built-in library its MQTT plugin.
 */
#pragma once

#include <string>

namespace common {

// Why the file at path must not be loaded, in Swedish, naming the file or folder at fault and
// the command that fixes it; empty when it may be loaded. Looks at the path as given and at the
// path it resolves to, every folder on both ways: refused are a file or folder that others or
// the group may write (a folder with the sticky bit, as /tmp, excepted), a file, folder or
// symbolic link on the way owned by a user other than this one and root, and a path that does
// not resolve. A relative path is taken from the working directory. On Windows: a file, or a
// folder on its way up to the drive's root, that the access lists let every user write.
std::string untrustedCodeReason(const std::string &path);

} // namespace common
