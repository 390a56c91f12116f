#include "startuprows.h"

#include "report.h"
#include "restorecheck.h"
#include "startup.h"
#include "statistics.h"

namespace {
QString timeRange(const StartupFigures &figures)
{
    return medianAndRange(figures.startupMs, QStringLiteral(" ms"), 0);
}

// Against the window with the same devices and values, in the same rounds.
void addHeadlessRows(ResultTable &table, const StartupResults &startup)
{
    const QString timeFigure = QStringLiteral("Start-up headless (process start to READY=1), "
                                              "built-in devices, against the window");
    const QString peakFigure = QStringLiteral("Peak RSS headless, built-in devices, against the "
                                              "window");
    const QString goal = QStringLiteral("≤ 0.5× window");
    if (startup.headlessFailure) {
        const QString reason = QStringLiteral("not measured: %1")
                                   .arg(startup.headlessFailure->section(QLatin1Char('\n'), 0, 0));
        table.row(timeFigure, reason, timeRange(startup.builtIn), goal, QStringLiteral("—"));
        table.row(peakFigure, reason, mebibyteRange(startup.builtIn.peakKiB), goal,
                  QStringLiteral("—"));
        return;
    }
    table.row(timeFigure, timeRange(startup.headless), timeRange(startup.builtIn), goal,
              ratioVerdict(medianOf(startup.headless.startupMs),
                           medianOf(startup.builtIn.startupMs), 0.5));
    table.row(
        peakFigure, mebibyteRange(startup.headless.peakKiB), mebibyteRange(startup.builtIn.peakKiB),
        goal,
        ratioVerdict(medianOf(startup.headless.peakKiB), medianOf(startup.builtIn.peakKiB), 0.5));
}
} // namespace

void addStartupRows(ResultTable &table, const StartupResults &startup, const RestoreCheck &restore)
{
    const double floorMs = medianOf(startup.floor.startupMs);
    const double floorKiB = medianOf(startup.floor.peakKiB);
    const QString floorTime = timeRange(startup.floor);
    const QString floorPeak = mebibyteRange(startup.floor.peakKiB);

    table.section(QStringLiteral("3. Start-up: process start to window mapped, and peak RSS "
                                 "(VmHWM) (reference: minimal Qt Widgets window)"));
    table.row(QStringLiteral("Start-up, built-in devices"), timeRange(startup.builtIn), floorTime,
              QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(startup.builtIn.startupMs), floorMs, 1.3));
    table.row(QStringLiteral("Peak RSS, built-in devices"), mebibyteRange(startup.builtIn.peakKiB),
              floorPeak, QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(startup.builtIn.peakKiB), floorKiB, 1.3));
    table.row(
        QStringLiteral("Start-up, built-in devices, against the floor window with one "
                       "text label (fonts set up)"),
        timeRange(startup.builtIn), timeRange(startup.labelFloor), QStringLiteral("—"),
        ratioText(medianOf(startup.builtIn.startupMs), medianOf(startup.labelFloor.startupMs)));
    table.row(QStringLiteral("Peak RSS, built-in devices, against the floor window with one "
                             "text label"),
              mebibyteRange(startup.builtIn.peakKiB), mebibyteRange(startup.labelFloor.peakKiB),
              QStringLiteral("—"),
              ratioText(medianOf(startup.builtIn.peakKiB), medianOf(startup.labelFloor.peakKiB)));
    addHeadlessRows(table, startup);
    table.row(QStringLiteral("Start-up, 32767 devices"), timeRange(startup.manyDevices), floorTime,
              QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(startup.manyDevices.startupMs), floorMs, 1.3));
    table.row(QStringLiteral("Peak RSS, 32767 devices"), mebibyteRange(startup.manyDevices.peakKiB),
              floorPeak, QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(startup.manyDevices.peakKiB), floorKiB, 1.3));
    table.row(QStringLiteral("devGetNumberOfDevices to window mapped (listing, filling and "
                             "restoring both lists): 32767 devices; reference: 4 devices"),
              medianAndRange(startup.manyDevices.listingMs, QStringLiteral(" ms"), 1),
              medianAndRange(startup.fewDevices.listingMs, QStringLiteral(" ms"), 1),
              QStringLiteral("≤ 1000 ms"),
              atMostVerdict(medianOf(startup.manyDevices.listingMs), 1000, QStringLiteral(" ms")));
    table.row(QStringLiteral("Both lists restored to entries near the end, 32767 devices"),
              restore.figure, QStringLiteral("—"), QStringLiteral("both"),
              restore.met ? QStringLiteral("met") : QStringLiteral("**missed**"));
}
