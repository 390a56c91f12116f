#include "headlessprogram.h"

#include "devicelibrary.h"
#include "headless.h"
#include "homeassistant.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <climits>
#include <cstring>
#include <unistd.h>
#endif

void handOverToHeadlessProgram(char *argv[])
{
#ifdef Q_OS_LINUX
    // The program's own file, never a name for PATH or the working directory to resolve.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    char *const slash = std::strrchr(self, '/');
    if (!slash || std::size_t(slash - self) + sizeof "/brisolva-headless" > sizeof self)
        return;
    std::strcpy(slash + 1, "brisolva-headless");
    ::execv(self, argv);
#else
    (void)argv;
#endif
}

int runHeadlessProcess(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return runHeadless(app, DeviceLibrary::defaultCandidates(app.applicationDirPath()));
}

int runWithdrawProcess(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return withdrawFromHomeAssistant(app.applicationDirPath());
}
