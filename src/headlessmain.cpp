// brisolva-headless: the same as brisolva --headless, in a program that links no window code.
#include "commandline.h"
#include "headlessprogram.h"
#include "logformat.h"
#include "timerslack.h"

int main(int argc, char *argv[])
{
    installLogFormat();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (parsed.exitStatus)
        return *parsed.exitStatus;
    useFineTimerSlack();
    return runHeadlessProcess(argc, argv);
}
