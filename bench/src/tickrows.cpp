#include "tickrows.h"

#include "analysis.h"
#include "report.h"
#include "tickbench.h"

namespace {
QString countVerdict(qint64 count)
{
    return count == 0 ? QStringLiteral("met") : QStringLiteral("**missed by %1 s**").arg(count);
}
} // namespace

void addTickRows(ResultTable &table, const TickRecord &record, const QList<qint64> &bareWakeUps,
                 const TickPhases &phases, int tickSeconds)
{
    const QList<const QList<qint64> *> channels{&record.ticks.at(TickBench::kChannel1),
                                                &record.ticks.at(TickBench::kChannel2)};
    const QList<const QList<qint64> *> freeRunning{&record.ticks.at(TickBench::kFreeRunning)};
    const QList<const QList<qint64> *> bare{&bareWakeUps};
    const TickFigures rest = tickFigures(channels, phases.rest);
    const TickFigures load = tickFigures(channels, phases.load);
    const TickFigures freeRest = tickFigures(freeRunning, phases.rest);
    const TickFigures freeLoad = tickFigures(freeRunning, phases.load);
    const TickFigures bareRest = tickFigures(bare, phases.rest);
    const TickFigures bareLoad = tickFigures(bare, phases.load);

    table.section(QStringLiteral("1. Tick offset from the start of the wall-clock second (both "
                                 "channels of a window in the benchmark's process, stamped on "
                                 "its switching thread; references: "
                                 "a free-running 1000 ms QTimer, and a bare absolute timerfd "
                                 "woken each second by a thread of the same process)"));
    table.row(QStringLiteral("At rest: min / median / p99 / max, against the free-running QTimer"),
              spread(rest.offsetMs), spread(freeRest.offsetMs));
    table.row(QStringLiteral("Every core busy: min / median / p99 / max, against the "
                             "free-running QTimer"),
              spread(load.offsetMs), spread(freeLoad.offsetMs));
    table.row(QStringLiteral("At rest: min / median / p99 / max, against the bare timerfd"),
              spread(rest.offsetMs), spread(bareRest.offsetMs));
    table.row(QStringLiteral("Every core busy: min / median / p99 / max, against the bare "
                             "timerfd"),
              spread(load.offsetMs), spread(bareLoad.offsetMs));
    const auto limitRow = [&table](const QString &figure, double value, double bareValue,
                                   double limit) {
        table.row(figure, milliseconds(value), milliseconds(bareValue),
                  QStringLiteral("≤ %1 ms").arg(limit),
                  atMostVerdict(value, limit, QStringLiteral(" ms")));
    };
    limitRow(QStringLiteral("At rest: median, against the bare timerfd"), rest.offsetMs.median,
             bareRest.offsetMs.median, 0.2);
    limitRow(QStringLiteral("At rest: p99, against the bare timerfd"), rest.offsetMs.p99,
             bareRest.offsetMs.p99, 1);
    limitRow(QStringLiteral("Every core busy: median, against the bare timerfd"),
             load.offsetMs.median, bareLoad.offsetMs.median, 0.2);
    // With every core busy the scheduler sets the tail; the bare timerfd shows how much of it.
    limitRow(QStringLiteral("Every core busy: p99 (the tail), against the bare timerfd"),
             load.offsetMs.p99, bareLoad.offsetMs.p99, 3);

    const auto secondsText = [](const TickFigures &atRest, const TickFigures &underLoad,
                                qint64 TickFigures::*field) {
        return QStringLiteral("%1 (rest %2, busy %3) of %4")
            .arg(atRest.*field + underLoad.*field)
            .arg(atRest.*field)
            .arg(underLoad.*field)
            .arg(atRest.seconds + underLoad.seconds);
    };
    table.row(QStringLiteral("Seconds with no tick in %1 min, summed over both channels, "
                             "against the free-running QTimer")
                  .arg(tickSeconds / 60.0, 0, 'f', 1),
              secondsText(rest, load, &TickFigures::secondsWithoutTick),
              secondsText(freeRest, freeLoad, &TickFigures::secondsWithoutTick),
              QStringLiteral("0"), countVerdict(rest.secondsWithoutTick + load.secondsWithoutTick));
    table.row(QStringLiteral("Seconds with two ticks, against the free-running QTimer"),
              secondsText(rest, load, &TickFigures::secondsWithTwoTicks),
              secondsText(freeRest, freeLoad, &TickFigures::secondsWithTwoTicks),
              QStringLiteral("0"),
              countVerdict(rest.secondsWithTwoTicks + load.secondsWithTwoTicks));
}
