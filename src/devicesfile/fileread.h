/*
 * Opening and reading the files the devices file is or names, as the platform does it.
 */
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace devicesfile {

// A descriptor for reading, not handed on to programs started later; -1 with errno set, EISDIR
// for a folder where the platform opens none.
int openForReading(const std::string &path);

// getline(3): the next line with its '\n' into *text, grown as needed; its length, or -1 at the
// end or on an error.
ssize_t readLine(char **text, std::size_t *capacity, std::FILE *file);

// Whether the group or other users may read a file of this mode. On Windows, where the access
// lists decide and the mode tells nothing, no.
bool othersMayRead(mode_t mode);

} // namespace devicesfile
