#include "startup.h"

#include "mapwatch.h"
#include "notifywatch.h"
#include "procstat.h"
#include "progress.h"
#include "timingrecord.h"
#include "wallclock.h"

#include <QThread>

#include <stdexcept>

namespace {
// Long enough for the first paint after the map, which belongs to the start-up's footprint.
constexpr int kSettleMs = 500;

void sampleStartup(const Launch &launch, ReadyWatch &watch, StartupFigures *figures)
{
    BenchProcess run(launch);
    if (!run.start(watch))
        throw std::runtime_error(qPrintable(run.failure() + QLatin1Char('\n') + run.output()));
    QThread::msleep(kSettleMs);
    // A start-up error is shown in a window of its own, which must not pass for the program's.
    if (run.output().contains(QStringLiteral("brisolva:")))
        throw std::runtime_error(qPrintable(
            QStringLiteral("%1 failed to start:\n%2").arg(launch.program, run.output())));
    const qint64 peak = peakResidentKiB(run.pid()).value_or(0);
    run.stop();
    if (!figures)
        return;
    figures->startupMs << run.startupMs();
    figures->peakKiB << double(peak);
    if (!launch.deviceLog.isEmpty()) {
        const std::optional<LoggedCall> count =
            firstLogged(readDeviceLog(launch.deviceLog), QStringLiteral("count"));
        if (count)
            figures->listingMs << double(run.shownNs() - count->ns) / kNsPerMs;
    }
}
} // namespace

StartupResults measureStartup(const StartupLaunches &launches, MapWatch &windows,
                              NotifyWatch &service, int rounds)
{
    progress(QStringLiteral("start-up: 1 warm-up round and %1 measured rounds").arg(rounds));
    StartupResults results;
    // The first start of each reads its files from disk; the later ones are what a user sees.
    for (const Launch *launch : {&launches.floor, &launches.labelFloor, &launches.builtIn,
                                 &launches.fewDevices, &launches.manyDevices})
        sampleStartup(*launch, windows, nullptr);
    try {
        sampleStartup(launches.headless, service, nullptr);
    } catch (const std::runtime_error &error) {
        results.headlessFailure = QString::fromLocal8Bit(error.what()).trimmed();
        progress(
            QStringLiteral("headless start-up not measured: %1").arg(*results.headlessFailure));
    }
    for (int round = 0; round < rounds; ++round) {
        sampleStartup(launches.floor, windows, &results.floor);
        sampleStartup(launches.labelFloor, windows, &results.labelFloor);
        sampleStartup(launches.builtIn, windows, &results.builtIn);
        if (!results.headlessFailure)
            sampleStartup(launches.headless, service, &results.headless);
        sampleStartup(launches.fewDevices, windows, &results.fewDevices);
        sampleStartup(launches.manyDevices, windows, &results.manyDevices);
    }
    return results;
}
