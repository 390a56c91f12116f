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
    const auto ms = [](const StartupFigures &figures) { return medianOf(figures.startupMs); };
    const auto kib = [](const StartupFigures &figures) { return medianOf(figures.peakKiB); };

    table.section(QStringLiteral("4. Start-up: from process start to the window mapped (headless: "
                                 "to READY=1), and the peak RSS (VmHWM) half a second later "
                                 "(references: minimal Qt Widgets windows of the same size, one "
                                 "showing a text label)"));
    // A window that shows text sets up fonts, which an empty window never does.
    table.row(QStringLiteral("Start-up, built-in devices, against the floor window with one "
                             "text label"),
              timeRange(startup.builtIn), timeRange(startup.labelFloor),
              QStringLiteral("≤ 1.15× label floor"),
              ratioVerdict(ms(startup.builtIn), ms(startup.labelFloor), 1.15));
    table.row(QStringLiteral("Peak RSS, built-in devices, against the floor window with one "
                             "text label"),
              mebibyteRange(startup.builtIn.peakKiB), mebibyteRange(startup.labelFloor.peakKiB),
              QStringLiteral("≤ 1.15× label floor"),
              ratioVerdict(kib(startup.builtIn), kib(startup.labelFloor), 1.15));
    table.row(QStringLiteral("Start-up, built-in devices, against the empty floor window"),
              timeRange(startup.builtIn), timeRange(startup.floor), QStringLiteral("—"),
              ratioText(ms(startup.builtIn), ms(startup.floor)));
    table.row(QStringLiteral("Peak RSS, built-in devices, against the empty floor window"),
              mebibyteRange(startup.builtIn.peakKiB), mebibyteRange(startup.floor.peakKiB),
              QStringLiteral("—"), ratioText(kib(startup.builtIn), kib(startup.floor)));
    addHeadlessRows(table, startup);
    table.row(QStringLiteral("Start-up, 32767 devices, against the floor window with one text "
                             "label"),
              timeRange(startup.manyDevices), timeRange(startup.labelFloor), QStringLiteral("—"),
              ratioText(ms(startup.manyDevices), ms(startup.labelFloor)));
    table.row(QStringLiteral("Peak RSS, 32767 devices, against the floor window with one text "
                             "label"),
              mebibyteRange(startup.manyDevices.peakKiB), mebibyteRange(startup.labelFloor.peakKiB),
              QStringLiteral("—"), ratioText(kib(startup.manyDevices), kib(startup.labelFloor)));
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
