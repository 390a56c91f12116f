#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

// A program that the benchmark starts ends with the benchmark, however the benchmark ends: a
// broker or a headless program left behind would run on unseen.
inline void endWithBenchmark(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
