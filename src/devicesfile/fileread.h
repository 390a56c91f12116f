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

// The mode by which the privacy of a file open on descriptor is judged: its own on Linux. On
// Windows, where the mode tells nothing of who else may read, the owner's bits, and the group's
// and others' read bits when its access list lets an account that every user is in read it (or
// the file system keeps no access lists, or the list cannot be read).
mode_t privacyMode(int descriptor, mode_t mode);

// Whether the group or other users may read a file of such a mode.
bool othersMayRead(mode_t mode);

// Why a file of such a mode is not used, and how the platform's user makes it private.
std::string othersMayReadText(const std::string &path, mode_t mode);

} // namespace devicesfile
