#pragma once

#include <QList>

#include <array>
#include <mutex>

// When each ticker in this process ticked, stamped on the thread that ticks it: the window's
// channels tick on the program's switching thread and the free-running timer on this one, while
// the benchmark reads the stamps from here.
class TickStamps
{
public:
    static constexpr int kTickers = 3;

    TickStamps();

    void add(int ticker, qint64 ns);
    std::array<QList<qint64>, kTickers> taken() const;

private:
    mutable std::mutex m_mutex;
    std::array<QList<qint64>, kTickers> m_stamps;
};
