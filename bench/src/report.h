#pragma once

#include <QList>
#include <QString>

struct Summary;

// The benchmark's one table, as Markdown: each figure, its reference from the same run, the goal
// and how far the figure is from it.
class ResultTable
{
public:
    void section(const QString &title);
    void row(const QString &figure, const QString &brisolva, const QString &reference,
             const QString &goal = QStringLiteral("—"),
             const QString &verdict = QStringLiteral("—"));
    QString markdown() const;

private:
    QList<QStringList> m_rows;
};

QString milliseconds(double value);
QString spread(const Summary &summary);
// The same for figures in microseconds.
QString microsecondSpread(const Summary &summary);
QString mebibytes(double kib);
// "median unit (min–max)".
QString medianAndRange(const QList<double> &values, const QString &unit, int decimals);
QString mebibyteRange(const QList<double> &kib);
// "met (x to spare)" or "missed by x", for a figure that should be at most the limit.
QString atMostVerdict(double value, double limit, const QString &unit);
// The same for a ratio to a reference.
QString ratioVerdict(double value, double reference, double limitRatio);
QString ratioText(double value, double reference);
