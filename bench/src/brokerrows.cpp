#include "brokerrows.h"

#include "analysis.h"
#include "brokerbench.h"
#include "report.h"

namespace {
const QString kTitle = QStringLiteral(
    "3. ON command on a local mosquitto: from the start of its second to its arrival at a "
    "subscriber on 127.0.0.1, as the kernel stamped it, each sender alone in its second (the "
    "program with a command_topic device, started for each switching, headless and with its "
    "window; references: the floor, a thread of the benchmark woken by an absolute timerfd that "
    "write()s a prebuilt QoS 1 PUBLISH on a connected socket; the program headless throughout, "
    "set to the coming minute once a minute; mosquitto_pub started at the second)");
constexpr double kMedianAboveFloorMs = 0.05;
constexpr double kRestP99Ms = 1;

struct SenderFigures
{
    ArrivalFigures rest;
    ArrivalFigures load;
};

SenderFigures senderFigures(const SenderRecord &record, const TickPhases &phases)
{
    return {arrivalFigures(record.due, record.arrivals, phases.rest),
            arrivalFigures(record.due, record.arrivals, phases.load)};
}

QString arrivedText(const SenderFigures &figures)
{
    return QStringLiteral("%1 of %2 (rest %3 of %4, busy %5 of %6)")
        .arg(figures.rest.due + figures.load.due - figures.rest.missed - figures.load.missed)
        .arg(figures.rest.due + figures.load.due)
        .arg(figures.rest.due - figures.rest.missed)
        .arg(figures.rest.due)
        .arg(figures.load.due - figures.load.missed)
        .arg(figures.load.due);
}
} // namespace

void addBrokerRows(ResultTable &table, const BrokerRecord &record, const TickPhases &phases)
{
    const SenderFigures floor = senderFigures(record.floor, phases);
    const SenderFigures reference = senderFigures(record.reference, phases);
    const Summary floorRest = summarize(floor.rest.latencyMs);
    const Summary floorLoad = summarize(floor.load.latencyMs);
    const auto referenceSpread = [&record](const ArrivalFigures &figures) {
        return record.referenceFailure
                   ? QStringLiteral("not measured: %1").arg(*record.referenceFailure)
                   : spread(summarize(figures.latencyMs));
    };

    table.section(kTitle);
    struct Mode
    {
        QString name;
        SenderFigures figures;
    };
    const Mode modes[] = {
        {QStringLiteral("Headless, started for the switching"),
         senderFigures(record.headless, phases)},
        {QStringLiteral("Window (a process of its own), started for the switching"),
         senderFigures(record.window, phases)},
        {QStringLiteral("Headless throughout, once a minute"),
         senderFigures(record.longLived, phases)},
    };
    for (const Mode &mode : modes) {
        table.row(mode.name + QStringLiteral(", at rest: min / median / p99 / max, against the "
                                             "floor"),
                  spread(summarize(mode.figures.rest.latencyMs)), spread(floorRest));
        table.row(mode.name + QStringLiteral(", every core busy: min / median / p99 / max, "
                                             "against the floor"),
                  spread(summarize(mode.figures.load.latencyMs)), spread(floorLoad));
    }
    table.row(QStringLiteral("Headless, started for the switching, at rest: min / median / p99 / "
                             "max, against mosquitto_pub"),
              spread(summarize(modes[0].figures.rest.latencyMs)), referenceSpread(reference.rest));
    table.row(QStringLiteral("Headless, started for the switching, every core busy: min / "
                             "median / p99 / max, against mosquitto_pub"),
              spread(summarize(modes[0].figures.load.latencyMs)), referenceSpread(reference.load));

    // The goals hold for the program as it runs for a switching, in both modes.
    for (const Mode &mode : {modes[0], modes[1]}) {
        const auto medianRow = [&](const QString &phase, const ArrivalFigures &figures,
                                   const Summary &floorSummary) {
            const Summary summary = summarize(figures.latencyMs);
            const double above = summary.median - floorSummary.median;
            const bool measured = summary.count > 0 && floorSummary.count > 0;
            table.row(mode.name + QStringLiteral(", %1: median, above the floor's").arg(phase),
                      measured ? QStringLiteral("%1 (%2 above)")
                                     .arg(milliseconds(summary.median), milliseconds(above))
                               : QStringLiteral("none"),
                      milliseconds(floorSummary.median),
                      QStringLiteral("≤ %1 ms above").arg(kMedianAboveFloorMs),
                      measured ? atMostVerdict(above, kMedianAboveFloorMs, QStringLiteral(" ms"))
                               : QStringLiteral("none measured"));
        };
        medianRow(QStringLiteral("at rest"), mode.figures.rest, floorRest);
        medianRow(QStringLiteral("every core busy"), mode.figures.load, floorLoad);
        const Summary rest = summarize(mode.figures.rest.latencyMs);
        table.row(mode.name + QStringLiteral(", at rest: p99"), milliseconds(rest.p99),
                  milliseconds(floorRest.p99), QStringLiteral("≤ %1 ms").arg(kRestP99Ms),
                  rest.count > 0 ? atMostVerdict(rest.p99, kRestP99Ms, QStringLiteral(" ms"))
                                 : QStringLiteral("none measured"));
    }

    for (const Mode &mode : modes) {
        const qsizetype missed = mode.figures.rest.missed + mode.figures.load.missed;
        table.row(mode.name + QStringLiteral(": ON commands that arrived within their second"),
                  arrivedText(mode.figures), arrivedText(floor), QStringLiteral("all"),
                  missed == 0 ? QStringLiteral("met")
                              : QStringLiteral("**missed %1**").arg(missed));
    }
    if (record.startFailures > 0 || record.killed > 0) {
        table.row(QStringLiteral("Runs that did not start, or did not end on SIGTERM within 5 s"),
                  QStringLiteral("%1 did not start, %2 killed")
                      .arg(record.startFailures)
                      .arg(record.killed),
                  QStringLiteral("—"));
    }
}

void addBrokerFailureRows(ResultTable &table, const QString &failure)
{
    table.section(kTitle);
    table.row(QStringLiteral("ON command on the broker"),
              QStringLiteral("not measured: %1").arg(failure.section(QLatin1Char('\n'), 0, 0)),
              QStringLiteral("—"),
              QStringLiteral("median ≤ %1 ms above the floor's, p99 ≤ %2 ms at rest")
                  .arg(kMedianAboveFloorMs)
                  .arg(kRestP99Ms),
              QStringLiteral("**not measured**"));
}
