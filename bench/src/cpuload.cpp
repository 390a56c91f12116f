#include "cpuload.h"

#include "wallclock.h"

#include <QCoreApplication>

#include <stdexcept>

#include <unistd.h>

namespace {
qint64 processCpuNs(const ProcessCounters &counters)
{
    return usedBetween({}, counters).cpuNs;
}
} // namespace

CpuLoad::CpuLoad()
{
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
        auto burner = std::make_unique<QProcess>();
        burner->setProgram(QCoreApplication::applicationFilePath());
        burner->setArguments({QStringLiteral("--burn")});
        burner->setStandardOutputFile(QProcess::nullDevice());
        burner->setStandardErrorFile(QProcess::nullDevice());
        burner->start();
        if (!burner->waitForStarted())
            throw std::runtime_error("a load process did not start");
        m_burners.push_back(std::move(burner));
    }
    for (const auto &burner : m_burners)
        m_before << readProcessCounters(burner->processId());
    m_startedNs = realtimeNs();
}

CpuLoad::~CpuLoad()
{
    for (const auto &burner : m_burners) {
        burner->kill();
        burner->waitForFinished();
    }
}

double CpuLoad::coreShare() const
{
    const double seconds = double(realtimeNs() - m_startedNs) / kNsPerSecond;
    if (m_burners.empty() || seconds <= 0)
        return 0;
    double busyNs = 0;
    for (size_t i = 0; i < m_burners.size(); ++i) {
        busyNs += double(processCpuNs(readProcessCounters(m_burners.at(i)->processId())) -
                         processCpuNs(m_before.value(qsizetype(i))));
    }
    return busyNs / kNsPerSecond / seconds / double(m_burners.size());
}
