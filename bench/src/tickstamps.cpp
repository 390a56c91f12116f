#include "tickstamps.h"

namespace {
// More than a run's ticks, so that a tick never waits for an allocation.
constexpr qsizetype kReserved = 8192;
} // namespace

TickStamps::TickStamps()
{
    for (QList<qint64> &stamps : m_stamps)
        stamps.reserve(kReserved);
}

void TickStamps::add(int ticker, qint64 ns)
{
    const std::lock_guard lock(m_mutex);
    m_stamps.at(ticker).append(ns);
}

std::array<QList<qint64>, TickStamps::kTickers> TickStamps::taken() const
{
    const std::lock_guard lock(m_mutex);
    return m_stamps;
}
