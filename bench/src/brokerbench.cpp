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
const QByteArray kLongLivedTopic = QByteArrayLiteral("brisolva-bench/pump/set");
const QByteArray kReferenceTopic = QByteArrayLiteral("brisolva-bench/reference");
// Enough for the program that runs on to start and connect before its first switching.
constexpr qint64 kFirstDueMarginSeconds = 3;
// A run is started half-way through the second this many seconds before its due second, 1.5 s
// ahead: started, connected and ticking long before. It is ended half-way through its due
// second, when its ON has long arrived, so that its OFF goes out between two seconds.
constexpr qint64 kStartAheadSeconds = 2;
// The program that runs on is set to its coming minute at this second of its local time, well
// after its last OFF and well before its next second 00.
constexpr int kLongLivedSetUpSecond = 20;
// Seconds after its start at which the reference is reaped.
constexpr int kReferenceReapSeconds = 4;

// The minute of local time at a second of the wall clock, for a local time lagSeconds behind.
int localMinute(qint64 second, int lagSeconds)
{
    return int((second - lagSeconds) / 60 % 60);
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
      m_longLivedCommands(m_broker.port(), QByteArrayLiteral("bench-commands"), kLongLivedTopic),
      m_referenceMessages(m_broker.port(), QByteArrayLiteral("bench-reference"), kReferenceTopic)
{
    progress(QStringLiteral("broker: mosquitto on 127.0.0.1:%1; the program started for each "
                            "switching (headless and with its window), a floor thread, the "
                            "program headless throughout, mosquitto_pub")
                 .arg(m_broker.port()));
    m_referenceProgram = QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub"));
    if (m_referenceProgram.isEmpty())
        m_record.referenceFailure =
            QStringLiteral("mosquitto_pub is not installed (Debian package mosquitto-clients)");

    const quint16 port = m_broker.port();
    m_headlessRuns = std::make_unique<SwitchingRuns>(
        QStringLiteral("broker-headless"),
        [workDir](const QString &name) {
            return headlessLaunch(workDir, name, brokerChannels(0, 1), QString());
        },
        port, kHeadlessTopic);
    m_windowRuns = std::make_unique<SwitchingRuns>(
        QStringLiteral("broker-window"),
        [workDir](const QString &name) {
            return programLaunch(workDir, name, QStringLiteral(BENCH_PROGRAM),
                                 brokerChannels(0, 1));
        },
        port, kWindowTopic);

    const qint64 firstDue = nextBrokerSecond(BrokerSender::LongLived,
                                             realtimeNs() / kNsPerSecond + kFirstDueMarginSeconds);
    m_longLivedLaunch = headlessLaunch(
        workDir, QStringLiteral("broker"),
        brokerChannels(localMinute(firstDue, kLongLivedLagSeconds), kLongLivedOnSeconds),
        notify.path());
    m_longLivedLaunch.environment.insert(QStringLiteral("TZ"),
                                         laggingTimeZone(kLongLivedLagSeconds));
    writeBrokerDevicesFile(launchConfigHome(m_longLivedLaunch), port,
                           QByteArrayLiteral("brisolva-bench"), kLongLivedTopic);
    m_longLived = std::make_unique<BenchProcess>(m_longLivedLaunch);
    if (!m_longLived->start(notify))
        throw std::runtime_error(
            qPrintable(m_longLived->failure() + QLatin1Char('\n') + m_longLived->output()));
    m_longLivedPid = m_longLived->pid();
    // Its first switching, the first after its start, is not counted: this row is the program
    // that has switched before.
    m_longLivedWarmUp = firstDue;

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
    if (m_floor)
        m_record.floor.due = m_floor->stop();
    for (const auto &runs : {m_headlessRuns.get(), m_windowRuns.get()}) {
        if (runs)
            runs->endAll();
    }
    if (m_longLived) {
        m_longLived->stop();
        m_longLived.reset();
    }
    for (MqttSubscriber *subscriber : {&m_headlessCommands, &m_windowCommands, &m_floorCommands,
                                       &m_longLivedCommands, &m_referenceMessages})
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
    m_record.longLived.arrivals = onArrivals(m_longLivedCommands);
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
        bool woke = false;
        while (!woke) {
            pollfd waits[7] = {{m_timer, POLLIN, 0},
                               {m_stop, POLLIN, 0},
                               {m_headlessCommands.socket(), POLLIN, 0},
                               {m_windowCommands.socket(), POLLIN, 0},
                               {m_floorCommands.socket(), POLLIN, 0},
                               {m_longLivedCommands.socket(), POLLIN, 0},
                               {m_referenceMessages.socket(), POLLIN, 0}};
            if (poll(waits, 7, -1) < 0)
                continue;
            if (waits[1].revents)
                return;
            short events[5];
            for (int i = 0; i < 5; ++i)
                events[i] = waits[i + 2].revents;
            readSubscribers(events);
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

void BrokerBench::readSubscribers(const short *events)
{
    MqttSubscriber *subscribers[5] = {&m_headlessCommands, &m_windowCommands, &m_floorCommands,
                                      &m_longLivedCommands, &m_referenceMessages};
    for (int i = 0; i < 5; ++i) {
        if (events[i])
            subscribers[i]->readAvailable();
    }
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
    if ((second - kLongLivedLagSeconds) % 60 == kLongLivedSetUpSecond)
        setLongLivedFor(nextBrokerSecond(BrokerSender::LongLived, second));
    if (brokerSenderAt(second - kReferenceReapSeconds) == BrokerSender::Reference)
        endReference();
}

void BrokerBench::setLongLivedFor(qint64 dueSecond)
{
    if (dueSecond == m_longLivedWarmUp || m_record.longLived.due.contains(dueSecond * kNsPerSecond))
        return;
    // The headless program reads its settings file again on SIGHUP; the new minute applies from
    // its next switching on, as a changed control does in the window.
    writeProgramSettings(
        launchSettingsFile(m_longLivedLaunch),
        brokerChannels(localMinute(dueSecond, kLongLivedLagSeconds), kLongLivedOnSeconds));
    if (kill(pid_t(m_longLivedPid), SIGHUP) == 0)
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
