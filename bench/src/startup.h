#pragma once

#include "launches.h"

#include <QList>

class MapWatch;

// The starts of one program, one figure per measured start.
struct StartupFigures
{
    QList<double> startupMs;
    QList<double> peakKiB;
    // From the device library's count call to the window shown.
    QList<double> listingMs;
};

struct StartupResults
{
    StartupFigures floor;
    StartupFigures labelFloor;
    StartupFigures builtIn;
    StartupFigures fewDevices;
    StartupFigures manyDevices;
};

// Starts every program once to warm the file cache, then each in turn for every round: from
// process start to its window mapped, and the peak RSS just after. Throws std::runtime_error
// when a program fails to start.
StartupResults measureStartup(const StartupLaunches &launches, MapWatch &watch, int rounds);
