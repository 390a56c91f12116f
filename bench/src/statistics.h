#pragma once

#include <QList>

// The spread of a set of figures, by nearest rank.
struct Summary
{
    qsizetype count = 0;
    double min = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Summary summarize(QList<double> values);
double medianOf(QList<double> values);
