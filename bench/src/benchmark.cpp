#include "benchmark.h"

#include "deviceerror.h"
#include "devicelibrary.h"
#include "report.h"
#include "timingdevice.h"
#include "wallclock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

#include <sys/utsname.h>
#include <unistd.h>

namespace {
// Long enough for the first paint after the map, which belongs to the start-up's footprint.
constexpr int kSettleMs = 500;
constexpr int kManyDevices = 32767;
constexpr int kFewDevices = 4;
constexpr int kRestoreTimeoutMs = 15'000;

void progress(const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n",
                 qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))),
                 qPrintable(text));
    std::fflush(stderr);
}

// Lets the tickers in this process run while the benchmark waits.
void spin(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The settings file that the program reads from $XDG_CONFIG_HOME.
void writeProgramSettings(const QString &configHome, const QStringList &deviceNames,
                          const QString &minutes, const QString &seconds)
{
    QDir().mkpath(configHome + QStringLiteral("/Brisolva"));
    QSettings settings(configHome + QStringLiteral("/Brisolva/Brisolva.ini"), QSettings::IniFormat);
    settings.clear();
    for (int channel = 0; channel < 2; ++channel) {
        const QString section = QStringLiteral("Settings%1/").arg(channel + 1);
        if (channel < deviceNames.size())
            settings.setValue(section + QStringLiteral("Device"), deviceNames.at(channel));
        settings.setValue(section + QStringLiteral("Minutes"), minutes);
        settings.setValue(section + QStringLiteral("Seconds"), seconds);
    }
    settings.sync();
}

// The last two built-in devices, so that the program restores real entries near the end.
QStringList builtInDeviceNames()
{
    try {
        DeviceLibrary library;
        library.load({QStringLiteral(BENCH_BUILTIN_LIBRARY)});
        const QList<DeviceEntry> devices = library.readDevices();
        QStringList names;
        for (qsizetype i = qMax<qsizetype>(devices.size() - 2, 0); i < devices.size(); ++i)
            names << devices.at(i).name;
        return names;
    } catch (const DeviceError &error) {
        progress(
            QStringLiteral("built-in devices not read, none restored: %1").arg(error.message()));
        return {};
    }
}

QString faketimeLibrary()
{
    const QStringList candidates =
        QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : candidates) {
        const QString path = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString medianAndRange(const QList<double> &values, const QString &unit, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("none");
    const Summary summary = summarize(values);
    return QStringLiteral("%1%4 (%2–%3)")
        .arg(summary.median, 0, 'f', decimals)
        .arg(summary.min, 0, 'f', decimals)
        .arg(summary.max, 0, 'f', decimals)
        .arg(unit);
}

QString mibRange(const QList<double> &kib)
{
    QList<double> mib;
    for (const double value : kib)
        mib << value / 1024;
    return medianAndRange(mib, QStringLiteral(" MiB"), 1);
}

qint64 processCpuNs(const ProcessCounters &counters)
{
    return usedBetween({}, counters).cpuNs;
}
} // namespace

Benchmark::Benchmark(BenchmarkOptions options) : m_options(options)
{
    // This process loads the timing library itself and must see its default devices.
    qunsetenv("BRISOLVA_BENCH_DEVICES");
    qunsetenv("BRISOLVA_BENCH_LOG");
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

Benchmark::~Benchmark()
{
    stopLoad();
}

Launch Benchmark::programLaunch(const QString &name, const QString &program,
                                const QStringList &deviceNames, int deviceCount)
{
    Launch launch;
    launch.program = program;
    launch.environment = m_environment;
    const QString configHome = m_work.filePath(name + QStringLiteral("-config"));
    launch.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    launch.outputFile = m_work.filePath(name + QStringLiteral(".out"));
    if (deviceCount > 0) {
        launch.deviceLog = m_work.filePath(name + QStringLiteral(".calls"));
        launch.environment.insert(QStringLiteral("BRISOLVA_BENCH_DEVICES"),
                                  QString::number(deviceCount));
        launch.environment.insert(QStringLiteral("BRISOLVA_BENCH_LOG"), launch.deviceLog);
    }
    writeProgramSettings(configHome, deviceNames, QStringLiteral("01"), QStringLiteral("20"));
    return launch;
}

int Benchmark::run()
{
    if (!m_work.isValid() || !m_watch.isConnected()) {
        std::fprintf(stderr, "brisolva_bench: needs an X display of its own, without a window "
                             "manager; run it through scripts/bench\n");
        return 1;
    }
    m_floor = programLaunch(QStringLiteral("floor"), QStringLiteral(BENCH_FLOOR_PROGRAM), {}, 0);
    m_labelFloor =
        programLaunch(QStringLiteral("label-floor"), QStringLiteral(BENCH_FLOOR_PROGRAM), {}, 0);
    m_labelFloor.arguments = {QStringLiteral("--label")};
    m_builtIn = programLaunch(QStringLiteral("built-in"), QStringLiteral(BENCH_PROGRAM),
                              builtInDeviceNames(), 0);
    m_fewDevices = programLaunch(QStringLiteral("few"), QStringLiteral(BENCH_TIMING_PROGRAM),
                                 {timingDeviceName(kFewDevices - 1), timingDeviceName(kFewDevices)},
                                 kFewDevices);
    m_manyDevices = programLaunch(
        QStringLiteral("many"), QStringLiteral(BENCH_TIMING_PROGRAM),
        {timingDeviceName(kManyDevices - 6), timingDeviceName(kManyDevices)}, kManyDevices);
    try {
        measureStartup();
        checkRestore();
        startRestPrograms();
        measureTicks();
    } catch (const std::exception &error) {
        stopLoad();
        std::fprintf(stderr, "brisolva_bench: %s\n", error.what());
        return 1;
    }
    printReport();
    return 0;
}

void Benchmark::sampleStartup(const Launch &launch, StartupFigures *figures)
{
    ProgramRun run(launch);
    if (!run.start(m_watch))
        throw std::runtime_error(qPrintable(run.failure() + QLatin1Char('\n') + run.output()));
    QThread::msleep(kSettleMs);
    // A start-up error is shown in a window of its own, which must not pass for the program's.
    if (run.output().contains(QStringLiteral("brisolva:")))
        throw std::runtime_error(qPrintable(
            QStringLiteral("%1 failed to start:\n%2").arg(launch.program, run.output())));
    const qint64 peak = peakResidentKiB(run.pid()).value_or(0);
    run.stop();
    if (!figures)
        return;
    figures->startupMs << run.startupMs();
    figures->peakKiB << double(peak);
    if (!launch.deviceLog.isEmpty()) {
        const std::optional<LoggedCall> count =
            firstLogged(readDeviceLog(launch.deviceLog), QStringLiteral("count"));
        if (count)
            figures->listingMs << double(run.shownNs() - count->ns) / kNsPerMs;
    }
}

void Benchmark::measureStartup()
{
    const int rounds = m_options.startupRounds;
    progress(QStringLiteral("start-up: 1 warm-up round and %1 measured rounds").arg(rounds));
    // The first start of each reads its files from disk; the later ones are what a user sees.
    for (const Launch *launch :
         {&m_floor, &m_labelFloor, &m_builtIn, &m_fewDevices, &m_manyDevices})
        sampleStartup(*launch, nullptr);
    for (int round = 0; round < rounds; ++round) {
        sampleStartup(m_floor, &m_floorStartup);
        sampleStartup(m_labelFloor, &m_labelFloorStartup);
        sampleStartup(m_builtIn, &m_builtInStartup);
        sampleStartup(m_fewDevices, &m_fewStartup);
        sampleStartup(m_manyDevices, &m_manyStartup);
    }
}

void Benchmark::checkRestore()
{
    const QString faketime = faketimeLibrary();
    if (faketime.isEmpty()) {
        m_restoreFigure = QStringLiteral("not checked: libfaketime is not installed");
        return;
    }
    progress(QStringLiteral("restore check: 32767 devices, wall clock set just before a minute"));
    // The wall clock starts 3 s before 12:10 so both channels switch on soon after the window
    // shows; which device each switches tells which entry its list restored.
    Launch launch = programLaunch(
        QStringLiteral("restore"), QStringLiteral(BENCH_TIMING_PROGRAM),
        {timingDeviceName(kManyDevices - 6), timingDeviceName(kManyDevices)}, kManyDevices);
    writeProgramSettings(launch.environment.value(QStringLiteral("XDG_CONFIG_HOME")),
                         {timingDeviceName(kManyDevices - 6), timingDeviceName(kManyDevices)},
                         QStringLiteral("10"), QStringLiteral("1"));
    launch.environment.insert(QStringLiteral("LD_PRELOAD"), faketime);
    launch.environment.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2026-01-01 12:09:57"));
    launch.environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    launch.environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));

    ProgramRun run(launch);
    if (!run.start(m_watch))
        throw std::runtime_error(qPrintable(run.failure() + QLatin1Char('\n') + run.output()));
    QList<qint32> switchedOn;
    for (int waited = 0; waited < kRestoreTimeoutMs && switchedOn.size() < 2; waited += 100) {
        QThread::msleep(100);
        switchedOn.clear();
        for (const LoggedCall &call : readDeviceLog(launch.deviceLog)) {
            if (call.what == QStringLiteral("on"))
                switchedOn << call.id;
        }
    }
    run.stop();

    const QList<qint32> expected{kTimingIdBase + kManyDevices - 6, kTimingIdBase + kManyDevices};
    QStringList seen;
    for (const qint32 id : switchedOn)
        seen << QStringLiteral("%1").arg(id - kTimingIdBase);
    m_restoreMet = switchedOn.size() == 2 && switchedOn.contains(expected.at(0)) &&
                   switchedOn.contains(expected.at(1));
    m_restoreFigure =
        QStringLiteral("switched on device %1 (expected %2 and %3)")
            .arg(seen.isEmpty() ? QStringLiteral("none") : seen.join(QStringLiteral(" and ")))
            .arg(kManyDevices - 6)
            .arg(kManyDevices);
}

void Benchmark::startRestPrograms()
{
    progress(QStringLiteral("at rest: starting the program and the floor window"));
    m_floorAtRest = std::make_unique<ProgramRun>(m_floor);
    m_programAtRest = std::make_unique<ProgramRun>(m_builtIn);
    for (ProgramRun *run : {m_floorAtRest.get(), m_programAtRest.get()}) {
        if (!run->start(m_watch))
            throw std::runtime_error(qPrintable(run->failure()));
    }
    // What start-up leaves behind (first paint, deferred work) is not rest.
    QThread::msleep(2000);
}

void Benchmark::finishRestPrograms()
{
    m_floorRest = usedBetween(m_floorRestBefore, readProcessCounters(m_floorAtRest->pid()));
    m_programRest = usedBetween(m_programRestBefore, readProcessCounters(m_programAtRest->pid()));
    m_restMeasuredSeconds = double(realtimeNs() - m_restPhase.startNs) / kNsPerSecond;
    m_floorRestPeakKiB = peakResidentKiB(m_floorAtRest->pid()).value_or(0);
    m_programRestPeakKiB = peakResidentKiB(m_programAtRest->pid()).value_or(0);
    m_floorAtRest.reset();
    m_programAtRest.reset();
}

void Benchmark::measureTicks()
{
    const QString settingsFile = m_work.filePath(QStringLiteral("ticks.ini"));
    TickBench::writeSettings(settingsFile);
    m_ticks = std::make_unique<TickBench>(QStringLiteral(BENCH_TIMING_LIBRARY), settingsFile);
    m_ticks->start();
    spin(1000);

    const qint64 halfMs = qint64(m_options.tickSeconds) * 1000 / 2;
    const qint64 restMs = qMin<qint64>(qint64(m_options.restSeconds) * 1000, halfMs);
    progress(QStringLiteral("ticks at rest for %1 s, with the program and floor measured for %2 s")
                 .arg(halfMs / 1000)
                 .arg(restMs / 1000));
    m_floorRestBefore = readProcessCounters(m_floorAtRest->pid());
    m_programRestBefore = readProcessCounters(m_programAtRest->pid());
    m_restPhase.startNs = realtimeNs();
    spin(restMs);
    finishRestPrograms();
    spin(halfMs - (realtimeNs() - m_restPhase.startNs) / 1'000'000);
    m_restPhase.endNs = realtimeNs();

    startLoad();
    progress(QStringLiteral("ticks under load for %1 s, %2 busy processes")
                 .arg(halfMs / 1000)
                 .arg(m_load.size()));
    m_loadPhase.startNs = realtimeNs();
    spin(halfMs);
    m_loadPhase.endNs = realtimeNs();
    stopLoad();
}

void Benchmark::startLoad()
{
    const int cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 0; i < cores; ++i) {
        auto burner = std::make_unique<QProcess>();
        burner->setProgram(QCoreApplication::applicationFilePath());
        burner->setArguments({QStringLiteral("--burn")});
        burner->setStandardOutputFile(QProcess::nullDevice());
        burner->setStandardErrorFile(QProcess::nullDevice());
        burner->start();
        if (!burner->waitForStarted())
            throw std::runtime_error("a load process did not start");
        m_load.push_back(std::move(burner));
    }
    for (const auto &burner : m_load)
        m_loadBefore << readProcessCounters(burner->processId());
}

void Benchmark::stopLoad()
{
    if (m_load.empty())
        return;
    const double seconds = double(realtimeNs() - m_loadPhase.startNs) / kNsPerSecond;
    double busyNs = 0;
    for (size_t i = 0; i < m_load.size(); ++i) {
        const qint64 pid = m_load.at(i)->processId();
        busyNs += double(processCpuNs(readProcessCounters(pid)) -
                         processCpuNs(m_loadBefore.value(qsizetype(i))));
    }
    if (seconds > 0)
        m_loadCoreShare = busyNs / kNsPerSecond / seconds / double(m_load.size());
    for (const auto &burner : m_load) {
        burner->kill();
        burner->waitForFinished();
    }
    m_load.clear();
    m_loadBefore.clear();
}

void Benchmark::printReport() const
{
    ResultTable table;
    addTickRows(table);
    addSwitchRows(table);
    addStartupRows(table);
    addRestRows(table);

    utsname system{};
    uname(&system);
    const QString mode = m_options.quick ? QStringLiteral("quick") : QStringLiteral("full");
    std::printf("# Brisolva benchmark, %s run\n\n", qPrintable(mode));
    std::printf("- Date: %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
    std::printf("- Machine: %ld cores (nproc), %s %s, Qt %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                system.sysname, system.release, qVersion());
    std::printf("- Ticks: %d s at rest, then %d s with %ld busy processes (each got %.0f %% of a "
                "core)\n",
                m_options.tickSeconds / 2, m_options.tickSeconds / 2, sysconf(_SC_NPROCESSORS_ONLN),
                m_loadCoreShare * 100);
    std::printf("- Start-up: median (min–max) of %d starts after a warm-up start\n\n",
                m_options.startupRounds);
    std::printf("%s", qPrintable(table.markdown()));
    std::fflush(stdout);
}

void Benchmark::addTickRows(ResultTable &table) const
{
    const QList<const QList<qint64> *> channels{&m_ticks->ticks(TickBench::kChannel1),
                                                &m_ticks->ticks(TickBench::kChannel2)};
    const QList<const QList<qint64> *> freeRunning{&m_ticks->ticks(TickBench::kFreeRunning)};
    const TickFigures rest = tickFigures(channels, m_restPhase);
    const TickFigures load = tickFigures(channels, m_loadPhase);
    const TickFigures freeRest = tickFigures(freeRunning, m_restPhase);
    const TickFigures freeLoad = tickFigures(freeRunning, m_loadPhase);

    table.section(QStringLiteral("1. Tick offset from the start of the wall-clock second "
                                 "(both channels; reference: free-running 1000 ms QTimer)"));
    table.row(QStringLiteral("At rest: min / median / p99 / max"), spread(rest.offsetMs),
              spread(freeRest.offsetMs));
    table.row(QStringLiteral("Under load (every core busy): min / median / p99 / max"),
              spread(load.offsetMs), spread(freeLoad.offsetMs));
    table.row(QStringLiteral("Under load: median"), milliseconds(load.offsetMs.median),
              milliseconds(freeLoad.offsetMs.median), QStringLiteral("≤ 2 ms"),
              atMostVerdict(load.offsetMs.median, 2, QStringLiteral(" ms")));
    table.row(QStringLiteral("Under load: p99"), milliseconds(load.offsetMs.p99),
              milliseconds(freeLoad.offsetMs.p99), QStringLiteral("≤ 20 ms"),
              atMostVerdict(load.offsetMs.p99, 20, QStringLiteral(" ms")));
    const auto secondsText = [](const TickFigures &atRest, const TickFigures &underLoad,
                                qint64 TickFigures::*field) {
        return QStringLiteral("%1 (rest %2, load %3) of %4")
            .arg(atRest.*field + underLoad.*field)
            .arg(atRest.*field)
            .arg(underLoad.*field)
            .arg(atRest.seconds + underLoad.seconds);
    };
    const qint64 missing = rest.secondsWithoutTick + load.secondsWithoutTick;
    table.row(
        QStringLiteral("Seconds with no tick in %1 min, summed over the tickers")
            .arg(m_options.tickSeconds / 60.0, 0, 'f', 1),
        secondsText(rest, load, &TickFigures::secondsWithoutTick),
        secondsText(freeRest, freeLoad, &TickFigures::secondsWithoutTick), QStringLiteral("0"),
        missing == 0 ? QStringLiteral("met") : QStringLiteral("**missed by %1 s**").arg(missing));
    table.row(QStringLiteral("Seconds with two ticks"),
              secondsText(rest, load, &TickFigures::secondsWithTwoTicks),
              secondsText(freeRest, freeLoad, &TickFigures::secondsWithTwoTicks));
}

void Benchmark::addSwitchRows(ResultTable &table) const
{
    const QList<TickBench::DeviceCall> calls = m_ticks->deviceCalls();
    const auto figures = [&](const QList<int> &tickers, Phase phase) {
        SwitchFigures all;
        for (const int ticker : tickers) {
            all.add(switchFigures(calls, m_ticks->dueSwitchOns(), TickBench::deviceId(ticker),
                                  TickBench::onTimeSeconds(ticker), phase));
        }
        return all;
    };
    const QList<int> channels{TickBench::kChannel1, TickBench::kChannel2};
    const QList<int> freeRunning{TickBench::kFreeRunning};
    const SwitchFigures rest = figures(channels, m_restPhase);
    const SwitchFigures load = figures(channels, m_loadPhase);
    const SwitchFigures freeRest = figures(freeRunning, m_restPhase);
    const SwitchFigures freeLoad = figures(freeRunning, m_loadPhase);
    SwitchFigures all = rest;
    all.add(load);
    SwitchFigures freeAll = freeRest;
    freeAll.add(freeLoad);

    table.section(QStringLiteral("2. Switching through the window's channels and the timing "
                                 "device library (reference: a channel on the free-running "
                                 "QTimer)"));
    table.row(QStringLiteral("Second 00 to devTurnOn at rest: min / median / p99 / max"),
              spread(summarize(rest.latencyMs)), spread(summarize(freeRest.latencyMs)));
    table.row(QStringLiteral("Second 00 to devTurnOn under load: min / median / p99 / max"),
              spread(summarize(load.latencyMs)), spread(summarize(freeLoad.latencyMs)));
    const auto switched = [](const SwitchFigures &f) {
        return QStringLiteral("%1 of %2").arg(f.due - f.missed).arg(f.due);
    };
    table.row(QStringLiteral("Minutes switched on in their second 00"), switched(all),
              switched(freeAll), QStringLiteral("all"),
              all.missed == 0 ? QStringLiteral("met")
                              : QStringLiteral("**missed %1**").arg(all.missed));
    table.row(QStringLiteral("On-time minus N + 1 s: min / median / p99 / max"),
              spread(summarize(all.onTimeErrorMs)), spread(summarize(freeAll.onTimeErrorMs)));
}

void Benchmark::addStartupRows(ResultTable &table) const
{
    const double floorMs = medianOf(m_floorStartup.startupMs);
    const double floorKiB = medianOf(m_floorStartup.peakKiB);
    const QString floorTime = medianAndRange(m_floorStartup.startupMs, QStringLiteral(" ms"), 0);
    const QString floorPeak = mibRange(m_floorStartup.peakKiB);

    table.section(QStringLiteral("3. Start-up: process start to window mapped, and peak RSS "
                                 "(VmHWM) (reference: minimal Qt Widgets window)"));
    table.row(QStringLiteral("Start-up, built-in devices"),
              medianAndRange(m_builtInStartup.startupMs, QStringLiteral(" ms"), 0), floorTime,
              QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(m_builtInStartup.startupMs), floorMs, 1.3));
    table.row(QStringLiteral("Peak RSS, built-in devices"), mibRange(m_builtInStartup.peakKiB),
              floorPeak, QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(m_builtInStartup.peakKiB), floorKiB, 1.3));
    table.row(
        QStringLiteral("Start-up, built-in devices, against the floor window with one "
                       "text label (fonts set up)"),
        medianAndRange(m_builtInStartup.startupMs, QStringLiteral(" ms"), 0),
        medianAndRange(m_labelFloorStartup.startupMs, QStringLiteral(" ms"), 0),
        QStringLiteral("—"),
        ratioText(medianOf(m_builtInStartup.startupMs), medianOf(m_labelFloorStartup.startupMs)));
    table.row(QStringLiteral("Peak RSS, built-in devices, against the floor window with one "
                             "text label"),
              mibRange(m_builtInStartup.peakKiB), mibRange(m_labelFloorStartup.peakKiB),
              QStringLiteral("—"),
              ratioText(medianOf(m_builtInStartup.peakKiB), medianOf(m_labelFloorStartup.peakKiB)));
    table.row(QStringLiteral("Start-up, 32767 devices"),
              medianAndRange(m_manyStartup.startupMs, QStringLiteral(" ms"), 0), floorTime,
              QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(m_manyStartup.startupMs), floorMs, 1.3));
    table.row(QStringLiteral("Peak RSS, 32767 devices"), mibRange(m_manyStartup.peakKiB), floorPeak,
              QStringLiteral("≤ 1.3× floor"),
              ratioVerdict(medianOf(m_manyStartup.peakKiB), floorKiB, 1.3));
    table.row(QStringLiteral("devGetNumberOfDevices to window mapped (listing, filling and "
                             "restoring both lists): 32767 devices; reference: 4 devices"),
              medianAndRange(m_manyStartup.listingMs, QStringLiteral(" ms"), 1),
              medianAndRange(m_fewStartup.listingMs, QStringLiteral(" ms"), 1),
              QStringLiteral("≤ 1000 ms"),
              atMostVerdict(medianOf(m_manyStartup.listingMs), 1000, QStringLiteral(" ms")));
    table.row(QStringLiteral("Both lists restored to entries near the end, 32767 devices"),
              m_restoreFigure, QStringLiteral("—"), QStringLiteral("both"),
              m_restoreMet ? QStringLiteral("met") : QStringLiteral("**missed**"));
}

void Benchmark::addRestRows(ResultTable &table) const
{
    const double seconds = m_restMeasuredSeconds > 0 ? m_restMeasuredSeconds : 1;
    const auto cpu = [seconds](const ThreadCounters &used) {
        return QStringLiteral("%1 ms (%2 % of a core)")
            .arg(double(used.cpuNs) / kNsPerMs, 0, 'f', 1)
            .arg(double(used.cpuNs) / kNsPerSecond / seconds * 100, 0, 'f', 3);
    };
    const auto wakeUps = [seconds](const ThreadCounters &used) {
        return QStringLiteral("%1 /s").arg(double(used.switches) / seconds, 0, 'f', 2);
    };

    table.section(QStringLiteral("4. At rest for %1 s after start-up, built-in devices "
                                 "(reference: minimal window with two 1-second QTimers)")
                      .arg(seconds, 0, 'f', 0));
    table.row(QStringLiteral("CPU time, all threads"), cpu(m_programRest), cpu(m_floorRest),
              QStringLiteral("≤ 1.2× floor"),
              ratioVerdict(double(m_programRest.cpuNs), double(m_floorRest.cpuNs), 1.2));
    table.row(QStringLiteral("Wake-ups (context switches, all threads)"), wakeUps(m_programRest),
              wakeUps(m_floorRest), QStringLiteral("—"),
              ratioText(double(m_programRest.switches), double(m_floorRest.switches)));
    table.row(QStringLiteral("Peak RSS after the rest"), mebibytes(double(m_programRestPeakKiB)),
              mebibytes(double(m_floorRestPeakKiB)), QStringLiteral("—"),
              ratioText(double(m_programRestPeakKiB), double(m_floorRestPeakKiB)));
}
