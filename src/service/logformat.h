#pragma once

// Hands the program's messages to the common log line and its writer (common/logwriter.h): the
// record of switchings and every other message get the local time of the message to the
// millisecond, or their priority when standard error is the journal, and are written from a
// thread of their own, so that a log reader that does not read never delays a switching. A
// fatal message is written at once, as the process ends after it.
void installLogFormat();
