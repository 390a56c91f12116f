#include "commandline.h"
#include "devicelibrary.h"
#include "displayfailure.h"
#include "headlessprogram.h"
#include "logformat.h"
#include "startup.h"
#include "timerslack.h"

#include <QApplication>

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

    if (parsed.options.headless) {
        handOverToHeadlessProgram(argv);
        return runHeadlessProcess(argc, argv);
    }
    explainUnopenableDisplay();
    QApplication app(argc, argv);
    return runBrisolva(app, DeviceLibrary::defaultCandidates(app.applicationDirPath()));
}
