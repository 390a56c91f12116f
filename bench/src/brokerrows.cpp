#include "brokerrows.h"

#include "analysis.h"
#include "brokerbench.h"
#include "report.h"

namespace {
const QString kTitle = QStringLiteral(
    "3. ON command on a local mosquitto: from the start of its second to the program's write of "
    "the PUBLISH (stamped in the program, just before the write), and to its arrival at a "
    "subscriber on 127.0.0.1, as the kernel stamped it, one packet a read and one connection a "
    "sender, each sender alone in its second (the program with a command_topic device, started "
    "for each switching, headless and with its window, and six programs headless throughout, "
    "each set to the coming minute once a minute; references: the floor, a thread of the "
    "benchmark woken by an absolute timerfd that write()s a prebuilt QoS 1 PUBLISH on a "
    "connected socket; mosquitto_pub started at the second)");
constexpr double kWrittenMedianUs = 20;
constexpr double kRestP99Ms = 1;

struct SenderFigures
{
    ArrivalFigures rest;
    ArrivalFigures load;
    LeaveFigures restLeaves;
    LeaveFigures loadLeaves;
};

SenderFigures senderFigures(const SenderRecord &record, const TickPhases &phases)
{
    return {arrivalFigures(record.due, record.arrivals, phases.rest),
            arrivalFigures(record.due, record.arrivals, phases.load),
            leaveFigures(record.due, record.leaves, phases.rest),
            leaveFigures(record.due, record.leaves, phases.load)};
}

QList<double> microseconds(const QList<double> &ms)
{
    QList<double> us;
    for (const double value : ms)
        us << value * 1000;
    return us;
}

Summary arrivalSummary(const ArrivalFigures &figures)
{
    return summarize(microseconds(figures.latencyMs));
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

QString writtenText(const LeaveFigures &figures)
{
    QString text = microsecondSpread(summarize(figures.latencyUs));
    text += QStringLiteral(", %1 before the second").arg(figures.early);
    if (figures.unstamped > 0)
        text += QStringLiteral(", %1 not stamped").arg(figures.unstamped);
    return text;
}
} // namespace

void addBrokerRows(ResultTable &table, const BrokerRecord &record, const TickPhases &phases)
{
    const SenderFigures floor = senderFigures(record.floor, phases);
    const SenderFigures reference = senderFigures(record.reference, phases);
    const Summary floorRest = arrivalSummary(floor.rest);
    const Summary floorLoad = arrivalSummary(floor.load);
    const auto referenceSpread = [&record](const ArrivalFigures &figures) {
        return record.referenceFailure
                   ? QStringLiteral("not measured: %1").arg(*record.referenceFailure)
                   : microsecondSpread(arrivalSummary(figures));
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
        {QStringLiteral("Headless throughout, once a minute each"),
         senderFigures(record.longLived, phases)},
    };
    for (const Mode &mode : modes) {
        table.row(mode.name + QStringLiteral(", at rest: written, min / median / p99 / max, "
                                             "against the floor's write"),
                  writtenText(mode.figures.restLeaves), writtenText(floor.restLeaves));
        table.row(mode.name + QStringLiteral(", every core busy: written, min / median / p99 / "
                                             "max, against the floor's write"),
                  writtenText(mode.figures.loadLeaves), writtenText(floor.loadLeaves));
        table.row(mode.name + QStringLiteral(", at rest: arrived, min / median / p99 / max, "
                                             "against the floor"),
                  microsecondSpread(arrivalSummary(mode.figures.rest)),
                  microsecondSpread(floorRest));
        table.row(mode.name + QStringLiteral(", every core busy: arrived, min / median / p99 / "
                                             "max, against the floor"),
                  microsecondSpread(arrivalSummary(mode.figures.load)),
                  microsecondSpread(floorLoad));
    }
    table.row(QStringLiteral("Headless, started for the switching, at rest: arrived, against "
                             "mosquitto_pub"),
              microsecondSpread(arrivalSummary(modes[0].figures.rest)),
              referenceSpread(reference.rest));
    table.row(QStringLiteral("Headless, started for the switching, every core busy: arrived, "
                             "against mosquitto_pub"),
              microsecondSpread(arrivalSummary(modes[0].figures.load)),
              referenceSpread(reference.load));

    for (const Mode &mode : modes) {
        const auto writtenRow = [&](const QString &phase, const LeaveFigures &figures) {
            const Summary summary = summarize(figures.latencyUs);
            const bool measured = summary.count > 0;
            QString verdict = QStringLiteral("none measured");
            if (measured && figures.early > 0)
                verdict = QStringLiteral("**missed: %1 before the second**").arg(figures.early);
            else if (measured)
                verdict = atMostVerdict(summary.median, kWrittenMedianUs, QStringLiteral(" µs"));
            table.row(mode.name + QStringLiteral(", %1: written, median after :00.000").arg(phase),
                      measured ? QStringLiteral("%1 µs").arg(summary.median, 0, 'f', 1)
                               : QStringLiteral("none"),
                      QStringLiteral("—"),
                      QStringLiteral("≤ %1 µs, never before").arg(kWrittenMedianUs), verdict);
        };
        writtenRow(QStringLiteral("at rest"), mode.figures.restLeaves);
        writtenRow(QStringLiteral("every core busy"), mode.figures.loadLeaves);

        const auto medianRow = [&](const QString &phase, const ArrivalFigures &figures,
                                   const Summary &floorSummary) {
            const Summary summary = arrivalSummary(figures);
            const double above = summary.median - floorSummary.median;
            const bool measured = summary.count > 0 && floorSummary.count > 0;
            table.row(
                mode.name + QStringLiteral(", %1: arrived, median against the floor's").arg(phase),
                measured ? QStringLiteral("%1 µs (%2 µs %3)")
                               .arg(summary.median, 0, 'f', 1)
                               .arg(qAbs(above), 0, 'f', 1)
                               .arg(above > 0 ? QStringLiteral("after") : QStringLiteral("before"))
                         : QStringLiteral("none"),
                QStringLiteral("%1 µs").arg(floorSummary.median, 0, 'f', 1),
                QStringLiteral("at or before the floor's"),
                measured ? atMostVerdict(above, 0, QStringLiteral(" µs"))
                         : QStringLiteral("none measured"));
        };
        medianRow(QStringLiteral("at rest"), mode.figures.rest, floorRest);
        medianRow(QStringLiteral("every core busy"), mode.figures.load, floorLoad);
        const Summary rest = summarize(mode.figures.rest.latencyMs);
        table.row(mode.name + QStringLiteral(", at rest: arrived, p99"), milliseconds(rest.p99),
                  milliseconds(floorRest.p99 / 1000), QStringLiteral("≤ %1 ms").arg(kRestP99Ms),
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
              QStringLiteral("written ≤ %1 µs after :00.000 at the median, never before; arrived "
                             "at or before the floor's at the median, p99 ≤ %2 ms at rest")
                  .arg(kWrittenMedianUs)
                  .arg(kRestP99Ms),
              QStringLiteral("**not measured**"));
}
