#include "devicelibrary.h"
#include "displayfailure.h"
#include "fontwarmup.h"
#include "headlessprogram.h"
#include "processstart.h"
#include "refusedcommandline.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const ParsedCommandLine parsed = startProcess(argc, argv, Program::Window);
    if (parsed.exitStatus) {
        // Started from the desktop, the line on standard error is seen by no one.
        if (!parsed.refusal.isEmpty() && standardErrorUnseen()) {
            endQuietlyWithoutDisplay(*parsed.exitStatus);
            QApplication app(argc, argv);
            displayOpened();
            showRefusedCommandLine(app, parsed.refusal);
        }
        return *parsed.exitStatus;
    }
    if (parsed.options.withdrawHomeAssistant) {
        handOverToHeadlessProgram(argv);
        return runWithdrawProcess(argc, argv);
    }
    if (parsed.options.headless) {
        handOverToHeadlessProgram(argv);
        return runHeadlessProcess(argc, argv);
    }
    explainUnopenableDisplay();
    FontWarmUp fonts;
    QApplication app(argc, argv);
    fonts.wait();
    displayOpened();
    return runBrisolva(app, DeviceLibrary::defaultCandidates(app.applicationDirPath()));
}
