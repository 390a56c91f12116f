#include "restrows.h"

#include "atrest.h"
#include "report.h"
#include "wallclock.h"

void addRestRows(ResultTable &table, const RestResults &rest)
{
    const double seconds = rest.seconds > 0 ? rest.seconds : 1;
    const auto cpu = [seconds](const ThreadCounters &used) {
        return QStringLiteral("%1 ms (%2 % of a core)")
            .arg(double(used.cpuNs) / kNsPerMs, 0, 'f', 1)
            .arg(double(used.cpuNs) / kNsPerSecond / seconds * 100, 0, 'f', 3);
    };
    const auto wakeUps = [seconds](const ThreadCounters &used) {
        return QStringLiteral("%1 /s").arg(double(used.switches) / seconds, 0, 'f', 2);
    };

    table.section(QStringLiteral("5. At rest for %1 s after start-up, side by side (reference: "
                                 "minimal window with two 1-second QTimers)")
                      .arg(seconds, 0, 'f', 0));
    for (const RestedProgram &program : rest.programs) {
        table.row(QStringLiteral("CPU time, all threads: %1").arg(program.name), cpu(program.used),
                  cpu(rest.floor), QStringLiteral("≤ 1.1× floor"),
                  ratioVerdict(double(program.used.cpuNs), double(rest.floor.cpuNs), 1.1));
        table.row(QStringLiteral("Wake-ups (context switches, all threads): %1").arg(program.name),
                  wakeUps(program.used), wakeUps(rest.floor), QStringLiteral("≤ 1.1× floor"),
                  ratioVerdict(double(program.used.switches), double(rest.floor.switches), 1.1));
        table.row(QStringLiteral("Peak RSS after the rest: %1").arg(program.name),
                  mebibytes(double(program.peakKiB)), mebibytes(double(rest.floorPeakKiB)),
                  QStringLiteral("—"),
                  ratioText(double(program.peakKiB), double(rest.floorPeakKiB)));
    }
    if (rest.brokerFailure)
        table.row(QStringLiteral("Programs with an MQTT device"),
                  QStringLiteral("not measured: %1").arg(*rest.brokerFailure), QStringLiteral("—"));
}
