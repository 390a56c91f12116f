#include "processstart.h"

#include "librarysearch.h"
#include "logformat.h"
#include "timerslack.h"

ParsedCommandLine startProcess(int argc, char *argv[], Program program)
{
    restrictLibrarySearch();
    installLogFormat();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ParsedCommandLine parsed = parseCommandLine(arguments, program);
    if (!parsed.exitStatus)
        useFineTimerSlack();
    return parsed;
}
