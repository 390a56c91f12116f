#pragma once

#include "benchprocess.h"
#include "procstat.h"

#include <memory>

class MapWatch;

struct RestResults
{
    ThreadCounters floor;
    ThreadCounters program;
    double seconds = 0;
    qint64 floorPeakKiB = 0;
    qint64 programPeakKiB = 0;
};

// The program and the floor window, started side by side and left alone: what each uses while
// nothing happens but its ticks.
class RestBench
{
    Q_DISABLE_COPY_MOVE(RestBench)

public:
    // Starts both and waits until their start-up is over. Throws std::runtime_error.
    RestBench(const Launch &floor, const Launch &program, MapWatch &watch);
    // Ends both programs.
    ~RestBench();

    void begin();
    // Reads what both used since begin(). They go on running until the object ends, because
    // stopping them would hold up this thread, whose ticks may still be measured.
    RestResults finish();

private:
    BenchProcess m_floor;
    BenchProcess m_program;
    ProcessCounters m_floorBefore;
    ProcessCounters m_programBefore;
    qint64 m_beganNs = 0;
};
