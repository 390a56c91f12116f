// brisolva-headless: the same as brisolva --headless, in a program that links no window code.
#include "headlessprogram.h"
#include "processstart.h"

int main(int argc, char *argv[])
{
    const ParsedCommandLine parsed = startProcess(argc, argv);
    if (parsed.exitStatus)
        return *parsed.exitStatus;
    if (parsed.options.withdrawHomeAssistant)
        return runWithdrawProcess(argc, argv);
    return runHeadlessProcess(argc, argv);
}
