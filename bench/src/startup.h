#pragma once

#include "launches.h"

#include <QList>

#include <optional>

class MapWatch;
class NotifyWatch;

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
    StartupFigures headless;
    // Why the headless program was not measured.
    std::optional<QString> headlessFailure;
    StartupFigures fewDevices;
    StartupFigures manyDevices;
};

// Starts every program once to warm the file cache, then each in turn for every round: from
// process start to its window mapped (or its READY=1), and the peak RSS just after. Throws
// std::runtime_error when a window program fails to start; a headless program that fails is
// left out and the failure kept.
StartupResults measureStartup(const StartupLaunches &launches, MapWatch &windows,
                              NotifyWatch &service, int rounds);
