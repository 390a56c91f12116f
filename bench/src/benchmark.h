#pragma once

#include <QTemporaryDir>

struct BenchmarkOptions
{
    bool quick = false;
    // The tick measurement, first half at rest and second half under load.
    int tickSeconds = 600;
    // CPU at rest is a few milliseconds a minute: long enough that a stray wake-up is noise.
    int restSeconds = 300;
    int startupRounds = 7;
};

// Runs every measurement in turn and prints the table.
class Benchmark
{
    Q_DISABLE_COPY_MOVE(Benchmark)

public:
    explicit Benchmark(BenchmarkOptions options);

    // The exit status: 0 when every measurement ran, whatever the goals say.
    int run();

private:
    BenchmarkOptions m_options;
    QTemporaryDir m_work;
};
