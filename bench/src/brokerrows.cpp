#include "brokerrows.h"

#include "analysis.h"
#include "brokerbench.h"
#include "report.h"

namespace {
const QString kTitle = QStringLiteral(
    "3. ON command on a local mosquitto: second 00 to its arrival at a subscriber on 127.0.0.1, "
    "as the kernel stamped it (the program headless with a command_topic device; reference: "
    "mosquitto_pub started at second 00)");
} // namespace

void addBrokerRows(ResultTable &table, const BrokerRecord &record, const TickPhases &phases)
{
    const ArrivalFigures rest = arrivalFigures(record.programDue, record.programOn, phases.rest);
    const ArrivalFigures load = arrivalFigures(record.programDue, record.programOn, phases.load);
    const ArrivalFigures referenceRest =
        arrivalFigures(record.referenceDue, record.referenceArrivals, phases.rest);
    const ArrivalFigures referenceLoad =
        arrivalFigures(record.referenceDue, record.referenceArrivals, phases.load);
    const auto reference = [&record](const ArrivalFigures &figures) {
        return record.referenceFailure
                   ? QStringLiteral("not measured: %1").arg(*record.referenceFailure)
                   : spread(summarize(figures.latencyMs));
    };
    const Summary restSummary = summarize(rest.latencyMs);
    const Summary referenceRestSummary = summarize(referenceRest.latencyMs);

    table.section(kTitle);
    table.row(QStringLiteral("At rest: min / median / p99 / max"), spread(restSummary),
              reference(referenceRest));
    table.row(QStringLiteral("Every core busy: min / median / p99 / max"),
              spread(summarize(load.latencyMs)), reference(referenceLoad));
    const auto verdict = [&rest](double figure, double limit) {
        return rest.latencyMs.isEmpty() ? QStringLiteral("none measured")
                                        : atMostVerdict(figure, limit, QStringLiteral(" ms"));
    };
    table.row(QStringLiteral("At rest: median"), milliseconds(restSummary.median),
              milliseconds(referenceRestSummary.median), QStringLiteral("≤ 0.5 ms"),
              verdict(restSummary.median, 0.5));
    table.row(QStringLiteral("At rest: p99"), milliseconds(restSummary.p99),
              milliseconds(referenceRestSummary.p99), QStringLiteral("≤ 2 ms"),
              verdict(restSummary.p99, 2));
    const auto arrived = [](const ArrivalFigures &atRest, const ArrivalFigures &busy) {
        return QStringLiteral("%1 of %2")
            .arg(atRest.due + busy.due - atRest.missed - busy.missed)
            .arg(atRest.due + busy.due);
    };
    const qsizetype missed = rest.missed + load.missed;
    table.row(QStringLiteral("Minutes whose ON command arrived within their second 00"),
              arrived(rest, load), arrived(referenceRest, referenceLoad), QStringLiteral("all"),
              missed == 0 ? QStringLiteral("met") : QStringLiteral("**missed %1**").arg(missed));
}

void addBrokerFailureRows(ResultTable &table, const QString &failure)
{
    table.section(kTitle);
    table.row(QStringLiteral("ON command on the broker"),
              QStringLiteral("not measured: %1").arg(failure.section(QLatin1Char('\n'), 0, 0)),
              QStringLiteral("—"), QStringLiteral("median ≤ 0.5 ms, p99 ≤ 2 ms at rest"),
              QStringLiteral("**not measured**"));
}
