#include "report.h"

#include "statistics.h"

void ResultTable::section(const QString &title)
{
    m_rows.append({QStringLiteral("**%1**").arg(title), {}, {}, {}, {}});
}

void ResultTable::row(const QString &figure, const QString &brisolva, const QString &reference,
                      const QString &goal, const QString &verdict)
{
    m_rows.append({figure, brisolva, reference, goal, verdict});
}

QString ResultTable::markdown() const
{
    QString text = QStringLiteral("| Figure | Brisolva | Reference, same run | Goal | Verdict |\n"
                                  "|---|---|---|---|---|\n");
    for (const QStringList &row : m_rows)
        text += QStringLiteral("| %1 |\n").arg(row.join(QStringLiteral(" | ")));
    return text;
}

QString milliseconds(double value)
{
    return QStringLiteral("%1 ms").arg(value, 0, 'f', value < 100 ? 2 : 0);
}

QString spread(const Summary &summary)
{
    if (summary.count == 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 / %2 / %3 / %4 ms (n = %5)")
        .arg(summary.min, 0, 'f', 2)
        .arg(summary.median, 0, 'f', 2)
        .arg(summary.p99, 0, 'f', 2)
        .arg(summary.max, 0, 'f', 2)
        .arg(summary.count);
}

QString microsecondSpread(const Summary &summary)
{
    if (summary.count == 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 / %2 / %3 / %4 µs (n = %5)")
        .arg(summary.min, 0, 'f', 1)
        .arg(summary.median, 0, 'f', 1)
        .arg(summary.p99, 0, 'f', 1)
        .arg(summary.max, 0, 'f', 1)
        .arg(summary.count);
}

QString mebibytes(double kib)
{
    return QStringLiteral("%1 MiB").arg(kib / 1024, 0, 'f', 1);
}

QString medianAndRange(const QList<double> &values, const QString &unit, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("none");
    const Summary summary = summarize(values);
    return QStringLiteral("%1%4 (%2–%3)")
        .arg(summary.median, 0, 'f', decimals)
        .arg(summary.min, 0, 'f', decimals)
        .arg(summary.max, 0, 'f', decimals)
        .arg(unit);
}

QString mebibyteRange(const QList<double> &kib)
{
    QList<double> mib;
    for (const double value : kib)
        mib << value / 1024;
    return medianAndRange(mib, QStringLiteral(" MiB"), 1);
}

QString atMostVerdict(double value, double limit, const QString &unit)
{
    const auto amount = [&unit](double figure) {
        return QStringLiteral("%1%2").arg(figure, 0, 'f', 2).arg(unit);
    };
    if (value <= limit)
        return QStringLiteral("met (%1 to spare)").arg(amount(limit - value));
    return QStringLiteral("**missed by %1**").arg(amount(value - limit));
}

QString ratioText(double value, double reference)
{
    if (reference <= 0)
        return QStringLiteral("n/a");
    return QStringLiteral("%1×").arg(value / reference, 0, 'f', 2);
}

QString ratioVerdict(double value, double reference, double limitRatio)
{
    if (reference <= 0)
        return QStringLiteral("n/a (reference is 0)");
    const double ratio = value / reference;
    if (ratio <= limitRatio)
        return QStringLiteral("met (%1)").arg(ratioText(value, reference));
    return QStringLiteral("**missed by %1×** (%2)")
        .arg(ratio - limitRatio, 0, 'f', 2)
        .arg(ratioText(value, reference));
}
