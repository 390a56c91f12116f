/*
 * The library's lines on standard error, in the program's own format, so that one log tells the
 * whole story: "2026-12-18 14:05:00.004 TEXT", local time to the millisecond, or, when standard
 * error is the journal (JOURNAL_STREAM names it), "<N>TEXT" with the line's syslog priority, as
 * the journal stamps lines itself.
 */
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace builtin {

enum class LineKind
{
    Info,    // something went as it should
    Warning, // something the user may have to see to
};

std::string formatLine(LineKind kind, std::string_view text,
                       std::chrono::system_clock::time_point now, bool toJournal);

// Whether JOURNAL_STREAM ("DEVICE:INODE") names this process's standard error; a child that was
// given another standard error must not take it for the journal.
bool standardErrorIsJournal();

// "5 s", "0,3 s": a duration as a line tells it.
std::string secondsText(std::chrono::milliseconds duration);

// One line on standard error; a write that fails (a reader gone, a full disk) is no reason to
// stop anything.
void writeLine(LineKind kind, std::string_view text);

} // namespace builtin
