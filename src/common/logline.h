/*
 * One log line as every part of Brisolva writes it on standard error, so that one log tells the
 * whole story: "2026-12-18 14:05:00.004 TEXT", the local time of the event to the millisecond,
 * or, when standard error is the journal (JOURNAL_STREAM names it), "<N>TEXT" with the line's
 * syslog priority, as the journal stamps lines itself. Qt-free: the program and the device
 * library both build it in.
 */
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace common {

// syslog's priorities, which the journal reads from a "<N>" in front of a line.
enum class Priority
{
    Critical = 2, // the process ends
    Error = 3,
    Warning = 4, // something the user may have to see to
    Info = 6,    // something went as it should
    Debug = 7,
};

std::string formatLine(Priority priority, std::string_view text,
                       std::chrono::system_clock::time_point at, bool toJournal);

// Whether JOURNAL_STREAM ("DEVICE:INODE") names the file open on fd; a child that was given
// another standard error must not take it for the journal.
bool isJournal(int fd);

} // namespace common
