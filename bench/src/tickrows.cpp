#include "tickrows.h"

#include "analysis.h"
#include "report.h"
#include "tickbench.h"

void addTickRows(ResultTable &table, const TickRecord &record, const TickPhases &phases,
                 int tickSeconds)
{
    const QList<const QList<qint64> *> channels{&record.ticks.at(TickBench::kChannel1),
                                                &record.ticks.at(TickBench::kChannel2)};
    const QList<const QList<qint64> *> freeRunning{&record.ticks.at(TickBench::kFreeRunning)};
    const TickFigures rest = tickFigures(channels, phases.rest);
    const TickFigures load = tickFigures(channels, phases.load);
    const TickFigures freeRest = tickFigures(freeRunning, phases.rest);
    const TickFigures freeLoad = tickFigures(freeRunning, phases.load);

    table.section(QStringLiteral("1. Tick offset from the start of the wall-clock second "
                                 "(both channels; reference: free-running 1000 ms QTimer)"));
    table.row(QStringLiteral("At rest: min / median / p99 / max"), spread(rest.offsetMs),
              spread(freeRest.offsetMs));
    table.row(QStringLiteral("Under load (every core busy): min / median / p99 / max"),
              spread(load.offsetMs), spread(freeLoad.offsetMs));
    table.row(QStringLiteral("Under load: median"), milliseconds(load.offsetMs.median),
              milliseconds(freeLoad.offsetMs.median), QStringLiteral("≤ 2 ms"),
              atMostVerdict(load.offsetMs.median, 2, QStringLiteral(" ms")));
    table.row(QStringLiteral("Under load: p99"), milliseconds(load.offsetMs.p99),
              milliseconds(freeLoad.offsetMs.p99), QStringLiteral("≤ 20 ms"),
              atMostVerdict(load.offsetMs.p99, 20, QStringLiteral(" ms")));
    const auto secondsText = [](const TickFigures &atRest, const TickFigures &underLoad,
                                qint64 TickFigures::*field) {
        return QStringLiteral("%1 (rest %2, load %3) of %4")
            .arg(atRest.*field + underLoad.*field)
            .arg(atRest.*field)
            .arg(underLoad.*field)
            .arg(atRest.seconds + underLoad.seconds);
    };
    const qint64 missing = rest.secondsWithoutTick + load.secondsWithoutTick;
    table.row(
        QStringLiteral("Seconds with no tick in %1 min, summed over the tickers")
            .arg(tickSeconds / 60.0, 0, 'f', 1),
        secondsText(rest, load, &TickFigures::secondsWithoutTick),
        secondsText(freeRest, freeLoad, &TickFigures::secondsWithoutTick), QStringLiteral("0"),
        missing == 0 ? QStringLiteral("met") : QStringLiteral("**missed by %1 s**").arg(missing));
    table.row(QStringLiteral("Seconds with two ticks"),
              secondsText(rest, load, &TickFigures::secondsWithTwoTicks),
              secondsText(freeRest, freeLoad, &TickFigures::secondsWithTwoTicks));
}
