#pragma once

// Formats the program's messages for standard error: the record of switchings and every other
// message get the local date and time to the millisecond, unless standard error is the journal
// (JOURNAL_STREAM), which stamps lines itself and is given each line's priority instead.
void installLogFormat();
