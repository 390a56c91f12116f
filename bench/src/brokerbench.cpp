#include "brokerbench.h"

#include "launches.h"
#include "notifywatch.h"
#include "progress.h"
#include "wallclock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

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
const QByteArray kCommandTopic = QByteArrayLiteral("brisolva-bench/pump/set");
const QByteArray kReferenceTopic = QByteArrayLiteral("brisolva-bench/reference");
const QByteArray kOnPayload = QByteArrayLiteral("ON");
const QString kDeviceName = QStringLiteral("Pump");
// Enough for the program to start and connect before its first minute.
constexpr qint64 kFirstMinuteMarginNs = 2 * kNsPerSecond;

// Seconds of each minute at which the thread acts.
constexpr int kReferenceSecond = 0;
constexpr int kReapSecond = 5;
// Well after the switch-off of second 02 and well before the next second 00.
constexpr int kSetUpSecond = 20;

qint64 minuteStartAfter(qint64 ns)
{
    return (ns / (60 * kNsPerSecond) + 1) * 60 * kNsPerSecond;
}

StoredChannels channelsFor(qint64 minuteStartNs)
{
    const QString minute = QStringLiteral("%1").arg(
        QDateTime::fromMSecsSinceEpoch(minuteStartNs / 1'000'000).time().minute(), 2, 10,
        QLatin1Char('0'));
    // On for 1 s: off at second 02, long before the next set-up.
    return {StoredChannel{kDeviceName, minute, QStringLiteral("1")},
            StoredChannel{std::nullopt, minute, QStringLiteral("1")}};
}

void writeDevicesFile(const QString &configHome, quint16 port)
{
    QDir().mkpath(QDir(configHome).filePath(QStringLiteral("Brisolva")));
    QFile file(QDir(configHome).filePath(QStringLiteral("Brisolva/devices.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the program's devices file");
    file.write(
        QStringLiteral("[broker]\n"
                       "host = 127.0.0.1\n"
                       "port = %1\n"
                       "client_id = brisolva-bench\n"
                       "\n"
                       "[device %2]\n"
                       "command_topic = %3\n"
                       "payload_on = %4\n"
                       "payload_off = OFF\n")
            .arg(port)
            .arg(kDeviceName, QString::fromUtf8(kCommandTopic), QString::fromUtf8(kOnPayload))
            .toUtf8());
}

// The next second after this one at which the thread acts.
qint64 nextActionSecond(qint64 second)
{
    for (qint64 s = second + 1;; ++s) {
        const qint64 inMinute = s % 60;
        if (inMinute == kReferenceSecond || inMinute == kReapSecond || inMinute == kSetUpSecond)
            return s;
    }
}
} // namespace

BrokerBench::BrokerBench(const QString &workDir, NotifyWatch &notify)
    : m_workDir(workDir), m_broker(workDir),
      m_commands(m_broker.port(), QByteArrayLiteral("bench-commands"), kCommandTopic),
      m_reference(m_broker.port(), QByteArrayLiteral("bench-reference"), kReferenceTopic)
{
    progress(QStringLiteral("broker: mosquitto on 127.0.0.1:%1, the program headless with a "
                            "command_topic device")
                 .arg(m_broker.port()));
    m_referenceProgram = QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub"));
    if (m_referenceProgram.isEmpty())
        m_record.referenceFailure =
            QStringLiteral("mosquitto_pub is not installed (Debian package mosquitto-clients)");

    const qint64 firstDue = minuteStartAfter(realtimeNs() + kFirstMinuteMarginNs);
    m_launch =
        headlessLaunch(workDir, QStringLiteral("broker"), channelsFor(firstDue), notify.path());
    writeDevicesFile(launchConfigHome(m_launch), m_broker.port());
    m_program = std::make_unique<BenchProcess>(m_launch);
    if (!m_program->start(notify))
        throw std::runtime_error(
            qPrintable(m_program->failure() + QLatin1Char('\n') + m_program->output()));
    m_programPid = m_program->pid();
    m_record.programDue << firstDue;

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
    if (m_program) {
        m_program->stop();
        m_program.reset();
    }
    m_record.programOn.clear();
    for (const MqttMessage &message : m_commands.messages()) {
        if (message.payload == kOnPayload)
            m_record.programOn << message.receivedNs;
    }
    m_record.referenceArrivals.clear();
    for (const MqttMessage &message : m_reference.messages())
        m_record.referenceArrivals << message.receivedNs;
    return m_record;
}

void BrokerBench::run()
{
    for (;;) {
        const qint64 second = nextActionSecond(realtimeNs() / kNsPerSecond);
        itimerspec expiry{};
        expiry.it_value.tv_sec = time_t(second);
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
        bool due = false;
        while (!due) {
            pollfd waits[4] = {{m_timer, POLLIN, 0},
                               {m_stop, POLLIN, 0},
                               {m_commands.socket(), POLLIN, 0},
                               {m_reference.socket(), POLLIN, 0}};
            if (poll(waits, 4, -1) < 0)
                continue;
            if (waits[1].revents)
                return;
            if (waits[2].revents)
                m_commands.readAvailable();
            if (waits[3].revents)
                m_reference.readAvailable();
            if (waits[0].revents) {
                quint64 expirations = 0;
                due = read(m_timer, &expirations, sizeof expirations) == sizeof expirations;
            }
        }
        switch (second % 60) {
        case kReferenceSecond:
            startReference(second * kNsPerSecond);
            break;
        case kReapSecond:
            endReference();
            break;
        case kSetUpSecond:
            setProgramFor(minuteStartAfter(second * kNsPerSecond));
            break;
        }
    }
}

void BrokerBench::setProgramFor(qint64 minuteStartNs)
{
    if (m_record.programDue.contains(minuteStartNs))
        return;
    // The headless program reads its settings file again on SIGHUP; the new minute applies from
    // its next switching on, as a changed control does in the window.
    writeProgramSettings(launchSettingsFile(m_launch), channelsFor(minuteStartNs));
    if (kill(pid_t(m_programPid), SIGHUP) == 0)
        m_record.programDue << minuteStartNs;
}

void BrokerBench::startReference(qint64 minuteStartNs)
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
                               kOnPayload.constData(),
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
    m_record.referenceDue << minuteStartNs;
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
