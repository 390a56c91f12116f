#pragma once

#include "benchprocess.h"
#include "programsettings.h"

#include <QString>

// The programs that the benchmark starts on its display, each with a configuration folder
// ($XDG_CONFIG_HOME) of its own in the benchmark's work folder.

inline constexpr int kManyDevices = 32767;
inline constexpr int kFewDevices = 4;

// A program with its own settings file holding the given values. With a device count, the
// program is the copy beside the timing device library, listing that many devices and logging
// its calls.
Launch programLaunch(const QString &workDir, const QString &name, const QString &program,
                     const StoredChannels &channels, int deviceCount = 0);

// The built program as a service manager starts it: --headless, with no display of any kind,
// telling the notify socket when it runs (none: as started from a shell).
Launch headlessLaunch(const QString &workDir, const QString &name, const StoredChannels &channels,
                      const QString &notifySocket);

// Where a launch's settings file is, and its configuration folder.
QString launchSettingsFile(const Launch &launch);
QString launchConfigHome(const Launch &launch);

// The programs that every start-up round starts, and the two that are measured at rest.
struct StartupLaunches
{
    Launch floor;
    Launch labelFloor;
    Launch builtIn;
    // The same devices and values as builtIn, without a display, telling the notify socket
    // READY=1.
    Launch headless;
    Launch fewDevices;
    Launch manyDevices;
};

StartupLaunches startupLaunches(const QString &workDir, const QString &notifySocket);
