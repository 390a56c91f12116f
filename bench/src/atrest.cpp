#include "atrest.h"

#include "mapwatch.h"
#include "progress.h"
#include "wallclock.h"

#include <QThread>

#include <stdexcept>

namespace {
// What start-up leaves behind (first paint, deferred work) is not rest.
constexpr int kStartupOverMs = 2000;
} // namespace

RestBench::RestBench(const Launch &floor, const Launch &program, MapWatch &watch)
    : m_floor(floor), m_program(program)
{
    progress(QStringLiteral("at rest: starting the program and the floor window"));
    for (BenchProcess *run : {&m_floor, &m_program}) {
        if (!run->start(watch))
            throw std::runtime_error(qPrintable(run->failure()));
    }
    QThread::msleep(kStartupOverMs);
}

RestBench::~RestBench() = default;

void RestBench::begin()
{
    m_floorBefore = readProcessCounters(m_floor.pid());
    m_programBefore = readProcessCounters(m_program.pid());
    m_beganNs = realtimeNs();
}

RestResults RestBench::finish()
{
    RestResults results;
    results.floor = usedBetween(m_floorBefore, readProcessCounters(m_floor.pid()));
    results.program = usedBetween(m_programBefore, readProcessCounters(m_program.pid()));
    results.seconds = double(realtimeNs() - m_beganNs) / kNsPerSecond;
    results.floorPeakKiB = peakResidentKiB(m_floor.pid()).value_or(0);
    results.programPeakKiB = peakResidentKiB(m_program.pid()).value_or(0);
    return results;
}
