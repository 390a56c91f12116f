#include "atrest.h"

#include "brokerfiles.h"
#include "launches.h"
#include "mapwatch.h"
#include "notifywatch.h"
#include "progress.h"
#include "wallclock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <stdexcept>

namespace {
// What start-up leaves behind (first paint, deferred work) is not rest.
constexpr int kStartupOverMs = 2000;

// Half an hour away from now: no switching falls in the rest, however long it is.
StoredChannels quietChannels()
{
    const int minute = (QTime::currentTime().minute() + 30) % 60;
    return brokerChannels(minute, 20);
}

void addHomeAssistant(const QString &configHome, const QString &name)
{
    QFile file(QDir(configHome).filePath(QStringLiteral("Brisolva/devices.ini")));
    if (!file.open(QIODevice::Append))
        throw std::runtime_error("cannot add [homeassistant] to the program's devices file");
    file.write(QStringLiteral("\n[homeassistant]\nbase_topic = brisolva/%1\n").arg(name).toUtf8());
}
} // namespace

RestBench::RestBench(const QString &workDir, const Launch &floor, const Launch &builtIn,
                     MapWatch &windows, NotifyWatch &services)
    : m_floor(floor)
{
    progress(QStringLiteral("at rest: starting the programs and the floor window"));
    m_programs.push_back(
        {QStringLiteral("window, built-in devices"), std::make_unique<BenchProcess>(builtIn), {}});
    try {
        addBrokerPrograms(workDir, services);
    } catch (const std::runtime_error &error) {
        m_brokerFailure = QString::fromLocal8Bit(error.what()).trimmed();
        progress(QStringLiteral("at rest: no programs on a broker: %1").arg(*m_brokerFailure));
    }
    if (!m_floor.start(windows))
        throw std::runtime_error(qPrintable(m_floor.failure()));
    for (Measured &program : m_programs) {
        ReadyWatch &watch = program.name.startsWith(QStringLiteral("headless"))
                                ? static_cast<ReadyWatch &>(services)
                                : static_cast<ReadyWatch &>(windows);
        if (!program.process->start(watch))
            throw std::runtime_error(qPrintable(program.process->failure()));
    }
    QThread::msleep(kStartupOverMs);
}

RestBench::~RestBench() = default;

void RestBench::addBrokerPrograms(const QString &workDir, NotifyWatch &services)
{
    const QString brokerDir = QDir(workDir).filePath(QStringLiteral("rest-broker"));
    QDir().mkpath(brokerDir);
    m_broker = std::make_unique<BenchBroker>(brokerDir);
    struct Kind
    {
        QString key;
        QString name;
        bool headless;
        bool homeAssistant;
    };
    const Kind kinds[] = {
        {QStringLiteral("rest-window-mqtt"), QStringLiteral("window, an MQTT device"), false,
         false},
        {QStringLiteral("rest-headless-mqtt"), QStringLiteral("headless, an MQTT device"), true,
         false},
        {QStringLiteral("rest-window-ha"),
         QStringLiteral("window, an MQTT device and [homeassistant]"), false, true},
        {QStringLiteral("rest-headless-ha"),
         QStringLiteral("headless, an MQTT device and [homeassistant]"), true, true},
    };
    for (const Kind &kind : kinds) {
        const Launch launch =
            kind.headless
                ? headlessLaunch(workDir, kind.key, quietChannels(), services.path())
                : programLaunch(workDir, kind.key, QStringLiteral(BENCH_PROGRAM), quietChannels());
        writeBrokerDevicesFile(launchConfigHome(launch), m_broker->port(), kind.key.toUtf8(),
                               QByteArrayLiteral("bench/") + kind.key.toUtf8());
        if (kind.homeAssistant)
            addHomeAssistant(launchConfigHome(launch), kind.key);
        m_programs.push_back({kind.name, std::make_unique<BenchProcess>(launch), {}});
    }
}

void RestBench::begin()
{
    m_floorBefore = readProcessCounters(m_floor.pid());
    for (Measured &program : m_programs)
        program.before = readProcessCounters(program.process->pid());
    m_beganNs = realtimeNs();
}

RestResults RestBench::finish()
{
    RestResults results;
    results.floor = usedBetween(m_floorBefore, readProcessCounters(m_floor.pid()));
    for (const Measured &program : m_programs) {
        const qint64 pid = program.process->pid();
        results.programs.append({program.name,
                                 usedBetween(program.before, readProcessCounters(pid)),
                                 peakResidentKiB(pid).value_or(0)});
    }
    results.seconds = double(realtimeNs() - m_beganNs) / kNsPerSecond;
    results.floorPeakKiB = peakResidentKiB(m_floor.pid()).value_or(0);
    results.brokerFailure = m_brokerFailure;
    return results;
}
