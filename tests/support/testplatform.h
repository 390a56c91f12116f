/*
 * What the tests ask of the platform they run on, one file per platform behind it.
 */
#pragma once

#include <string>

// Whether the mode bits may not stop this process from writing: root on Linux; on Windows,
// where the access lists decide and a folder's read-only mark stops nothing, always.
bool permissionsMayNotStopWrites();

// The errno of an exceeded disk quota; 0 where the platform has none.
int quotaExceededErrno();

// The name of the group with this id, or the id when it has none.
std::string groupNameOf(unsigned id);
