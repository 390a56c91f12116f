#pragma once

#include "procstat.h"

#include <QList>
#include <QProcess>

#include <memory>
#include <vector>

// One busy process per core, for as long as the object lives. Each is this program started with
// --burn (see main.cpp), which also ends if the benchmark dies.
class CpuLoad
{
    Q_DISABLE_COPY_MOVE(CpuLoad)

public:
    // Throws std::runtime_error when a process does not start.
    CpuLoad();
    ~CpuLoad();

    int processes() const { return int(m_burners.size()); }
    // The share of a core that each process got on average since the start, 0 to 1.
    double coreShare() const;

private:
    std::vector<std::unique_ptr<QProcess>> m_burners;
    QList<ProcessCounters> m_before;
    qint64 m_startedNs = 0;
};
