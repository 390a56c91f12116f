/*
 * What the tests ask of the platform they run on, one file per platform behind it.
 */
#pragma once

#include <string>

// Whether the mode bits may not stop this process from writing: root on Linux; on Windows,
// where the access lists decide and a folder's read-only mark stops nothing, always.
bool permissionsMayNotStopWrites();

// Gives path the rights of a Linux mode: its mode bits on Linux; on Windows an access list for
// the owner alone, and reading for Everyone when the mode lets the group or others read (and
// the owner's alone for the folder it is in).
bool setFileMode(const std::string &path, unsigned mode);

// The errno of an exceeded disk quota; 0 where the platform has none.
int quotaExceededErrno();

// The name of the group with this id, or the id when it has none.
std::string groupNameOf(unsigned id);

// A pipe whose ends programs started later do not inherit, as ends[0] (read) and ends[1]
// (write); false when none could be made.
bool makePipe(int ends[2]);

// Waits up to ms for the read end fd to have bytes, or no writer left; false when it has neither.
bool waitForReading(int fd, int ms);

// Writes empty lines into the write end fd until the pipe holds no more, without waiting for a
// reader: what a reader that stopped reading leaves.
void fillPipe(int fd);
