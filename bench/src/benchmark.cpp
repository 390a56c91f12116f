#include "benchmark.h"

#include "analysis.h"
#include "atrest.h"
#include "baretimerfd.h"
#include "brokerbench.h"
#include "brokerrows.h"
#include "cpuload.h"
#include "launches.h"
#include "mapwatch.h"
#include "notifywatch.h"
#include "progress.h"
#include "report.h"
#include "restorecheck.h"
#include "restrows.h"
#include "startup.h"
#include "startuprows.h"
#include "switchrows.h"
#include "tickbench.h"
#include "tickrows.h"
#include "wallclock.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include <sys/utsname.h>
#include <unistd.h>

namespace {
// Lets the tickers in this process run while the benchmark waits.
void spin(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Half-way through the second, where this process's work cannot hold up a tick.
void spinToMidSecond()
{
    const qint64 intoSecond = realtimeNs() % kNsPerSecond;
    spin(((kNsPerSecond * 3 / 2 - intoSecond) % kNsPerSecond) / 1'000'000);
}

struct Figures
{
    StartupResults startup;
    RestoreCheck restore;
    RestResults rest;
    TickRecord ticks;
    QList<qint64> bareWakeUps;
    TickPhases phases;
    BrokerRecord broker;
    std::optional<QString> brokerFailure;
    double loadCoreShare = 0;
};

void printReport(const BenchmarkOptions &options, const Figures &figures)
{
    ResultTable table;
    addTickRows(table, figures.ticks, figures.bareWakeUps, figures.phases, options.tickSeconds);
    addSwitchRows(table, figures.ticks, figures.phases);
    if (figures.brokerFailure)
        addBrokerFailureRows(table, *figures.brokerFailure);
    else
        addBrokerRows(table, figures.broker, figures.phases);
    addStartupRows(table, figures.startup, figures.restore);
    addRestRows(table, figures.rest);

    utsname system{};
    uname(&system);
    const QString mode = options.quick ? QStringLiteral("quick") : QStringLiteral("full");
    std::printf("# Brisolva benchmark, %s run\n\n", qPrintable(mode));
    std::printf("- Date: %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
    std::printf("- Machine: %ld cores (nproc), %s %s, Qt %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                system.sysname, system.release, qVersion());
    std::printf("- Ticks: %d s at rest, then %d s with %ld busy processes (each got %.0f %% of a "
                "core)\n",
                options.tickSeconds / 2, options.tickSeconds / 2, sysconf(_SC_NPROCESSORS_ONLN),
                figures.loadCoreShare * 100);
    std::printf("- Start-up: median (min–max) of %d starts after a warm-up start\n\n",
                options.startupRounds);
    std::printf("%s", qPrintable(table.markdown()));
    std::fflush(stdout);
}
} // namespace

Benchmark::Benchmark(BenchmarkOptions options) : m_options(options)
{
    // This process loads the timing library itself and must see its default devices, the
    // built-in library here must read no devices file but the benchmark's own (none), and the
    // window here keeps its record of what is on in the work folder.
    qunsetenv("BRISOLVA_BENCH_DEVICES");
    qunsetenv("BRISOLVA_BENCH_LOG");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_work.filePath(QStringLiteral("bench-config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_work.filePath(QStringLiteral("bench-state"))));
}

int Benchmark::run()
{
    MapWatch watch;
    if (!m_work.isValid() || !watch.isConnected()) {
        std::fprintf(stderr, "brisolva_bench: needs an X display of its own, without a window "
                             "manager; run it through scripts/bench\n");
        return 1;
    }
    NotifyWatch notify(m_work.filePath(QStringLiteral("notify")));
    if (!notify.isBound()) {
        std::fprintf(stderr, "brisolva_bench: cannot bind a notify socket at %s\n",
                     qPrintable(notify.path()));
        return 1;
    }
    const QString work = m_work.path();
    Figures figures;
    try {
        const StartupLaunches launches = startupLaunches(work, notify.path());
        figures.startup = measureStartup(launches, watch, notify, m_options.startupRounds);
        figures.restore = checkRestore(work, watch);
        std::unique_ptr<BrokerBench> broker;
        try {
            broker = std::make_unique<BrokerBench>(work, notify);
        } catch (const std::runtime_error &error) {
            figures.brokerFailure = QString::fromLocal8Bit(error.what()).trimmed();
            progress(QStringLiteral("broker: not measured: %1").arg(*figures.brokerFailure));
        }
        RestBench rest(work, launches.floor, launches.builtIn, watch, notify);

        const QString settingsFile = m_work.filePath(QStringLiteral("ticks.ini"));
        TickBench::writeSettings(settingsFile);
        TickBench ticks(QStringLiteral(BENCH_TIMING_LIBRARY), settingsFile);
        ticks.start();
        BareTimerfd bare;
        spin(1000);

        const qint64 halfMs = qint64(m_options.tickSeconds) * 1000 / 2;
        const qint64 restMs = qMin<qint64>(qint64(m_options.restSeconds) * 1000, halfMs);
        progress(
            QStringLiteral("ticks at rest for %1 s, with the program and floor measured for %2 s")
                .arg(halfMs / 1000)
                .arg(restMs / 1000));
        // The rest is read at its start and end in this thread; whole seconds keep both reads
        // half-way through a second.
        spinToMidSecond();
        rest.begin();
        figures.phases.rest.startNs = realtimeNs();
        spin(restMs);
        figures.rest = rest.finish();
        spin(halfMs - (realtimeNs() - figures.phases.rest.startNs) / 1'000'000);
        figures.phases.rest.endNs = realtimeNs();

        {
            const CpuLoad load;
            progress(QStringLiteral("ticks under load for %1 s, %2 busy processes")
                         .arg(halfMs / 1000)
                         .arg(load.processes()));
            figures.phases.load.startNs = realtimeNs();
            spin(halfMs);
            figures.phases.load.endNs = realtimeNs();
            figures.loadCoreShare = load.coreShare();
        }
        figures.ticks = ticks.record();
        figures.bareWakeUps = bare.stop();
        if (broker)
            figures.broker = broker->finish();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "brisolva_bench: %s\n", error.what());
        return 1;
    }
    printReport(m_options, figures);
    return 0;
}
