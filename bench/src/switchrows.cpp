#include "switchrows.h"

#include "analysis.h"
#include "report.h"
#include "tickbench.h"

void addSwitchRows(ResultTable &table, const TickRecord &record, const TickPhases &phases)
{
    const auto figures = [&record](const QList<int> &tickers, Phase phase) {
        SwitchFigures all;
        for (const int ticker : tickers) {
            all.add(switchFigures(record.calls, record.dueSwitchOns, TickBench::deviceId(ticker),
                                  TickBench::onTimeSeconds(ticker), phase));
        }
        return all;
    };
    const QList<int> channels{TickBench::kChannel1, TickBench::kChannel2};
    const QList<int> freeRunning{TickBench::kFreeRunning};
    const SwitchFigures rest = figures(channels, phases.rest);
    const SwitchFigures load = figures(channels, phases.load);
    const SwitchFigures freeRest = figures(freeRunning, phases.rest);
    const SwitchFigures freeLoad = figures(freeRunning, phases.load);
    SwitchFigures all = rest;
    all.add(load);
    SwitchFigures freeAll = freeRest;
    freeAll.add(freeLoad);

    table.section(QStringLiteral("2. Switching through the window's channels and the timing "
                                 "device library (reference: a channel on the free-running "
                                 "QTimer)"));
    table.row(QStringLiteral("Second 00 to devTurnOn at rest: min / median / p99 / max"),
              spread(summarize(rest.latencyMs)), spread(summarize(freeRest.latencyMs)));
    table.row(QStringLiteral("Second 00 to devTurnOn under load: min / median / p99 / max"),
              spread(summarize(load.latencyMs)), spread(summarize(freeLoad.latencyMs)));
    const auto switched = [](const SwitchFigures &f) {
        return QStringLiteral("%1 of %2").arg(f.due - f.missed).arg(f.due);
    };
    table.row(QStringLiteral("Minutes switched on in their second 00"), switched(all),
              switched(freeAll), QStringLiteral("all"),
              all.missed == 0 ? QStringLiteral("met")
                              : QStringLiteral("**missed %1**").arg(all.missed));
    table.row(QStringLiteral("On-time minus N + 1 s: min / median / p99 / max"),
              spread(summarize(all.onTimeErrorMs)), spread(summarize(freeAll.onTimeErrorMs)));
}
