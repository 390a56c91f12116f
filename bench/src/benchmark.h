#pragma once

#include "analysis.h"
#include "mapwatch.h"
#include "procstat.h"
#include "programrun.h"
#include "tickbench.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;
class ResultTable;

struct BenchmarkOptions
{
    bool quick = false;
    // The tick measurement, first half at rest and second half under load.
    int tickSeconds = 600;
    int restSeconds = 60;
    int startupRounds = 7;
};

// Runs every measurement in turn and prints the table.
class Benchmark
{
    Q_DISABLE_COPY_MOVE(Benchmark)

public:
    explicit Benchmark(BenchmarkOptions options);
    ~Benchmark();

    // The exit status: 0 when every measurement ran, whatever the goals say.
    int run();

private:
    struct StartupFigures
    {
        QList<double> startupMs;
        QList<double> peakKiB;
        // From the device library's count call to the window shown.
        QList<double> listingMs;
    };

    Launch programLaunch(const QString &name, const QString &program,
                         const QStringList &deviceNames, int deviceCount);
    void measureStartup();
    void sampleStartup(const Launch &launch, StartupFigures *figures);
    void checkRestore();
    void startRestPrograms();
    void finishRestPrograms();
    void measureTicks();
    void startLoad();
    void stopLoad();
    void printReport() const;
    void addTickRows(ResultTable &table) const;
    void addSwitchRows(ResultTable &table) const;
    void addStartupRows(ResultTable &table) const;
    void addRestRows(ResultTable &table) const;

    BenchmarkOptions m_options;
    QTemporaryDir m_work;
    MapWatch m_watch;
    QProcessEnvironment m_environment;

    Launch m_floor;
    Launch m_labelFloor;
    Launch m_builtIn;
    Launch m_fewDevices;
    Launch m_manyDevices;
    StartupFigures m_floorStartup;
    StartupFigures m_labelFloorStartup;
    StartupFigures m_builtInStartup;
    StartupFigures m_fewStartup;
    StartupFigures m_manyStartup;
    QString m_restoreFigure;
    bool m_restoreMet = false;

    std::unique_ptr<ProgramRun> m_floorAtRest;
    std::unique_ptr<ProgramRun> m_programAtRest;
    ProcessCounters m_floorRestBefore;
    ProcessCounters m_programRestBefore;
    ThreadCounters m_floorRest;
    ThreadCounters m_programRest;
    double m_restMeasuredSeconds = 0;
    qint64 m_floorRestPeakKiB = 0;
    qint64 m_programRestPeakKiB = 0;

    std::unique_ptr<TickBench> m_ticks;
    Phase m_restPhase;
    Phase m_loadPhase;
    std::vector<std::unique_ptr<QProcess>> m_load;
    QList<ProcessCounters> m_loadBefore;
    double m_loadCoreShare = 0;
};
