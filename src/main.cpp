#include "devicelibrary.h"
#include "displayfailure.h"
#include "headlessprogram.h"
#include "processstart.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const ParsedCommandLine parsed = startProcess(argc, argv);
    if (parsed.exitStatus)
        return *parsed.exitStatus;
    if (parsed.options.headless) {
        handOverToHeadlessProgram(argv);
        return runHeadlessProcess(argc, argv);
    }
    explainUnopenableDisplay();
    QApplication app(argc, argv);
    displayOpened();
    return runBrisolva(app, DeviceLibrary::defaultCandidates(app.applicationDirPath()));
}
