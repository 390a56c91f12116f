#include "brokerbench.h"

#include "brokerfiles.h"
#include "brokerslots.h"
#include "floorpublisher.h"
#include "launches.h"
#include "notifywatch.h"
#include "progress.h"
#include "switchingruns.h"
#include "wallclock.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
const QByteArray kHeadlessTopic = QByteArrayLiteral("brisolva-bench/headless/set");
const QByteArray kWindowTopic = QByteArrayLiteral("brisolva-bench/window/set");
const QByteArray kFloorTopic = QByteArrayLiteral("brisolva-bench/floor/set");
const QByteArray kReferenceTopic = QByteArrayLiteral("brisolva-bench/reference");
// Enough for the program that runs on to start and connect before its first switching.
constexpr qint64 kFirstDueMarginSeconds = 3;
// A run is started half-way through the second this many seconds before its due second, 1.5 s
// ahead: started, connected and ticking long before. It is ended half-way through its due
// second, when its ON has long arrived, so that its OFF goes out between two seconds.
constexpr qint64 kStartAheadSeconds = 2;
// A program that runs on is set to its coming minute at this second of its local time, well
// after its last OFF and well before its next second 00.
constexpr int kLongLivedSetUpSecond = 20;
// Seconds after its start at which the reference is reaped.
constexpr int kReferenceReapSeconds = 4;

// The minute of local time at a second of the wall clock, for a local time lagSeconds behind.
int localMinute(qint64 second, int lagSeconds)
{
    return int((second - lagSeconds) / 60 % 60);
}

// The first second after afterSecond whose second of the minute is the lag's.
qint64 nextSecondAtLag(int lagSeconds, qint64 afterSecond)
{
    qint64 second = afterSecond + 1;
    while (second % 60 != lagSeconds)
        ++second;
    return second;
}

// Where the programs that run with the launch append the times they wrote their ONs.
void stampLeaves(Launch &launch, const QString &file)
{
    launch.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BENCH_LEAVE_STAMPS));
    launch.environment.insert(QStringLiteral("BRISOLVA_BENCH_LEAVES"), file);
}

QList<qint64> readLeaves(const QString &file)
{
    QList<qint64> leaves;
    QFile stamps(file);
    if (!stamps.open(QIODevice::ReadOnly))
        return leaves;
    while (!stamps.atEnd()) {
        bool ok = false;
        const qint64 ns = stamps.readLine().trimmed().toLongLong(&ok);
        if (ok)
            leaves << ns;
    }
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

QString leavesFile(const QString &workDir, const QString &sender)
{
    return workDir + QStringLiteral("/leaves-") + sender;
}

QList<qint64> onArrivals(const MqttSubscriber &subscriber)
{
    QList<qint64> arrivals;
    for (const MqttMessage &message : subscriber.messages()) {
        if (message.payload == kBrokerOnPayload)
            arrivals << message.receivedNs;
    }
    return arrivals;
}
} // namespace

BrokerBench::BrokerBench(const QString &workDir, NotifyWatch &notify)
    : m_workDir(workDir), m_broker(workDir),
      m_headlessCommands(m_broker.port(), QByteArrayLiteral("bench-headless"), kHeadlessTopic),
      m_windowCommands(m_broker.port(), QByteArrayLiteral("bench-window"), kWindowTopic),
      m_floorCommands(m_broker.port(), QByteArrayLiteral("bench-floor-commands"), kFloorTopic),
      m_referenceMessages(m_broker.port(), QByteArrayLiteral("bench-reference"), kReferenceTopic)
{
    progress(QStringLiteral("broker: mosquitto on 127.0.0.1:%1; the program started for each "
                            "switching (headless and with its window), a floor thread, %2 "
                            "programs headless throughout, mosquitto_pub")
                 .arg(m_broker.port())
                 .arg(kLongLivedLagSeconds.size()));
    m_referenceProgram = QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub"));
    if (m_referenceProgram.isEmpty())
        m_record.referenceFailure =
            QStringLiteral("mosquitto_pub is not installed (Debian package mosquitto-clients)");

    const quint16 port = m_broker.port();
    m_headlessRuns = std::make_unique<SwitchingRuns>(
        QStringLiteral("broker-headless"),
        [workDir](const QString &name) {
            Launch launch = headlessLaunch(workDir, name, brokerChannels(0, 1), QString());
            stampLeaves(launch, leavesFile(workDir, QStringLiteral("headless")));
            return launch;
        },
        port, kHeadlessTopic);
    m_windowRuns = std::make_unique<SwitchingRuns>(
        QStringLiteral("broker-window"),
        [workDir](const QString &name) {
            Launch launch =
                programLaunch(workDir, name, QStringLiteral(BENCH_PROGRAM), brokerChannels(0, 1));
            stampLeaves(launch, leavesFile(workDir, QStringLiteral("window")));
            return launch;
        },
        port, kWindowTopic);

    const qint64 firstAfter = realtimeNs() / kNsPerSecond + kFirstDueMarginSeconds;
    for (const int lag : kLongLivedLagSeconds) {
        auto program = std::make_unique<LongLived>();
        program->lagSeconds = lag;
        const QString name = QStringLiteral("broker-%1").arg(lag);
        const QByteArray topic = QStringLiteral("brisolva-bench/pump-%1/set").arg(lag).toUtf8();
        program->commands = std::make_unique<MqttSubscriber>(
            port, QStringLiteral("bench-commands-%1").arg(lag).toUtf8(), topic);
        program->warmUpSecond = nextSecondAtLag(lag, firstAfter);
        program->launch = headlessLaunch(
            workDir, name,
            brokerChannels(localMinute(program->warmUpSecond, lag), kLongLivedOnSeconds),
            notify.path());
        program->launch.environment.insert(QStringLiteral("TZ"), laggingTimeZone(lag));
        stampLeaves(program->launch, leavesFile(workDir, QStringLiteral("longlived")));
        writeBrokerDevicesFile(launchConfigHome(program->launch), port,
                               QStringLiteral("brisolva-bench-%1").arg(name).toUtf8(), topic);
        program->process = std::make_unique<BenchProcess>(program->launch);
        if (!program->process->start(notify))
            throw std::runtime_error(qPrintable(program->process->failure() + QLatin1Char('\n') +
                                                program->process->output()));
        program->pid = program->process->pid();
        m_longLived.push_back(std::move(program));
    }

    m_floor = std::make_unique<FloorPublisher>(
        port, kFloorTopic, QByteArray(kBrokerOnPayload),
        [](qint64 after) { return nextBrokerSecond(BrokerSender::Floor, after); });

    m_timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_timer < 0 || m_stop < 0)
        throw std::runtime_error("no timerfd or eventfd for the broker measurement");
    m_thread = std::thread([this] { run(); });
}

BrokerBench::~BrokerBench()
{
    finish();
    if (m_timer >= 0)
        close(m_timer);
    if (m_stop >= 0)
        close(m_stop);
}

BrokerRecord BrokerBench::finish()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        while (write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    endReference();
    if (m_floor) {
        m_record.floor.due = m_floor->stop();
        m_record.floor.leaves = m_floor->writes();
    }
    for (const auto &runs : {m_headlessRuns.get(), m_windowRuns.get()}) {
        if (runs)
            runs->endAll();
    }
    for (const auto &program : m_longLived) {
        if (program->process) {
            program->process->stop();
            program->process.reset();
        }
    }
    for (MqttSubscriber *subscriber : subscribers())
        subscriber->readAvailable();
    if (m_headlessRuns) {
        m_record.headless.due = m_headlessRuns->due();
        m_record.window.due = m_windowRuns->due();
        m_record.startFailures = m_headlessRuns->startFailures() + m_windowRuns->startFailures();
        m_record.killed = m_headlessRuns->killed() + m_windowRuns->killed();
    }
    m_record.headless.arrivals = onArrivals(m_headlessCommands);
    m_record.window.arrivals = onArrivals(m_windowCommands);
    m_record.floor.arrivals = onArrivals(m_floorCommands);
    m_record.longLived.arrivals.clear();
    for (const auto &program : m_longLived)
        m_record.longLived.arrivals += onArrivals(*program->commands);
    std::sort(m_record.longLived.due.begin(), m_record.longLived.due.end());
    std::sort(m_record.longLived.arrivals.begin(), m_record.longLived.arrivals.end());
    m_record.headless.leaves = readLeaves(leavesFile(m_workDir, QStringLiteral("headless")));
    m_record.window.leaves = readLeaves(leavesFile(m_workDir, QStringLiteral("window")));
    m_record.longLived.leaves = readLeaves(leavesFile(m_workDir, QStringLiteral("longlived")));
    m_record.reference.arrivals.clear();
    for (const MqttMessage &message : m_referenceMessages.messages())
        m_record.reference.arrivals << message.receivedNs;
    return m_record;
}

void BrokerBench::run()
{
    for (;;) {
        // Half-way through every second, and at the reference's second.
        const qint64 now = realtimeNs();
        const qint64 second = now / kNsPerSecond;
        qint64 halfWay = second * kNsPerSecond + kNsPerSecond / 2;
        if (halfWay <= now)
            halfWay += kNsPerSecond;
        const qint64 reference = nextBrokerSecond(BrokerSender::Reference, second) * kNsPerSecond;
        const qint64 due = std::min(halfWay, reference);
        itimerspec expiry{};
        expiry.it_value.tv_sec = time_t(due / kNsPerSecond);
        expiry.it_value.tv_nsec = long(due % kNsPerSecond);
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
        const QList<MqttSubscriber *> readers = subscribers();
        bool woke = false;
        while (!woke) {
            std::vector<pollfd> waits{{m_timer, POLLIN, 0}, {m_stop, POLLIN, 0}};
            for (const MqttSubscriber *reader : readers)
                waits.push_back({reader->socket(), POLLIN, 0});
            if (poll(waits.data(), nfds_t(waits.size()), -1) < 0)
                continue;
            if (waits[1].revents)
                return;
            for (qsizetype i = 0; i < readers.size(); ++i) {
                if (waits[std::size_t(i) + 2].revents)
                    readers[i]->readAvailable();
            }
            if (waits[0].revents) {
                quint64 expirations = 0;
                woke = read(m_timer, &expirations, sizeof expirations) == sizeof expirations;
            }
        }
        if (due == reference)
            startReference(due / kNsPerSecond);
        else
            act(due / kNsPerSecond);
    }
}

QList<MqttSubscriber *> BrokerBench::subscribers() const
{
    QList<MqttSubscriber *> all{const_cast<MqttSubscriber *>(&m_headlessCommands),
                                const_cast<MqttSubscriber *>(&m_windowCommands),
                                const_cast<MqttSubscriber *>(&m_floorCommands),
                                const_cast<MqttSubscriber *>(&m_referenceMessages)};
    for (const auto &program : m_longLived)
        all << program->commands.get();
    return all;
}

// Half-way through the second given.
void BrokerBench::act(qint64 second)
{
    const std::pair<BrokerSender, SwitchingRuns *> runs[] = {
        {BrokerSender::Headless, m_headlessRuns.get()}, {BrokerSender::Window, m_windowRuns.get()}};
    for (const auto &[sender, run] : runs) {
        if (brokerSenderAt(second) == sender)
            run->end(second);
        if (brokerSenderAt(second + kStartAheadSeconds) == sender)
            run->start(second + kStartAheadSeconds);
        run->reap();
    }
    for (const auto &program : m_longLived) {
        if ((second - program->lagSeconds) % 60 == kLongLivedSetUpSecond)
            setLongLivedFor(*program, nextSecondAtLag(program->lagSeconds, second));
    }
    if (brokerSenderAt(second - kReferenceReapSeconds) == BrokerSender::Reference)
        endReference();
}

void BrokerBench::setLongLivedFor(LongLived &program, qint64 dueSecond)
{
    if (dueSecond == program.warmUpSecond ||
        m_record.longLived.due.contains(dueSecond * kNsPerSecond))
        return;
    // The headless program reads its settings file again on SIGHUP; the new minute applies from
    // its next switching on, as a changed control does in the window.
    writeProgramSettings(
        launchSettingsFile(program.launch),
        brokerChannels(localMinute(dueSecond, program.lagSeconds), kLongLivedOnSeconds));
    if (kill(pid_t(program.pid), SIGHUP) == 0)
        m_record.longLived.due << dueSecond * kNsPerSecond;
}

void BrokerBench::startReference(qint64 second)
{
    if (m_referenceProgram.isEmpty() || m_referencePid > 0)
        return;
    const QByteArray program = QFile::encodeName(m_referenceProgram);
    const QByteArray port = QByteArray::number(m_broker.port());
    const char *arguments[] = {program.constData(),
                               "-h",
                               "127.0.0.1",
                               "-p",
                               port.constData(),
                               "-i",
                               "bench-mosquitto-pub",
                               "-q",
                               "1",
                               "-t",
                               kReferenceTopic.constData(),
                               "-m",
                               kBrokerOnPayload,
                               nullptr};
    // Standard output holds only the table.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr,
                                   const_cast<char **>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        m_record.referenceFailure = QStringLiteral("mosquitto_pub did not start");
        return;
    }
    m_referencePid = pid;
    m_record.reference.due << second * kNsPerSecond;
}

void BrokerBench::endReference()
{
    if (m_referencePid <= 0)
        return;
    const auto pid = pid_t(m_referencePid);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    m_referencePid = 0;
}
