#include "statistics.h"

#include <algorithm>
#include <cmath>

namespace {
double rank(const QList<double> &sorted, double fraction)
{
    const auto index = qsizetype(std::ceil(fraction * double(sorted.size()))) - 1;
    return sorted.at(std::clamp<qsizetype>(index, 0, sorted.size() - 1));
}
} // namespace

Summary summarize(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.size(), values.first(), medianOf(values), rank(values, 0.99), values.last()};
}

double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}
