#include "switchingruns.h"

#include "brokerfiles.h"
#include "launches.h"
#include "wallclock.h"

#include <QFile>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A run that has not ended this long after SIGTERM is killed.
constexpr qint64 kEndTimeoutNs = 5 * kNsPerSecond;

// Starts the program with the environment given, its output appended to a file. Prepared before
// the fork: between fork and exec the child calls only what is safe there.
qint64 spawn(const Launch &launch, const QStringList &environment)
{
    std::vector<std::string> arguments{QFile::encodeName(launch.program).toStdString()};
    for (const QString &argument : launch.arguments)
        arguments.push_back(argument.toStdString());
    std::vector<std::string> variables;
    for (const QString &variable : environment)
        variables.push_back(QFile::encodeName(variable).toStdString());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const int output = open(QFile::encodeName(launch.outputFile).constData(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // A run left behind by a benchmark that died would run on unseen. The signal comes when
        // the thread that started it ends, which the benchmark's thread does only at its end.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
        }
        execve(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    for (const int fd : {output, null}) {
        if (fd >= 0)
            close(fd);
    }
    return pid > 0 ? pid : 0;
}
} // namespace

SwitchingRuns::SwitchingRuns(const QString &name, MakeLaunch makeLaunch, quint16 port,
                             const QByteArray &commandTopic)
{
    for (int folder = 0; folder < kFolders; ++folder) {
        const QString folderName = QStringLiteral("%1-%2").arg(name).arg(folder);
        m_launches.at(folder) = makeLaunch(folderName);
        writeBrokerDevicesFile(launchConfigHome(m_launches.at(folder)), port,
                               QStringLiteral("brisolva-bench-%1").arg(folderName).toUtf8(),
                               commandTopic);
    }
}

SwitchingRuns::~SwitchingRuns()
{
    endAll();
}

bool SwitchingRuns::start(qint64 dueSecond)
{
    const Launch &launch = m_launches.at(m_started++ % kFolders);
    const int lag = int(dueSecond % 60);
    writeProgramSettings(launchSettingsFile(launch), brokerChannels(int(dueSecond / 60 % 60), 1));
    QStringList environment = launch.environment.toStringList();
    environment.removeIf(
        [](const QString &variable) { return variable.startsWith(QLatin1String("TZ=")); });
    environment << QStringLiteral("TZ=") + laggingTimeZone(lag);
    // Each function's address is looked up at its first call; a program that runs for days
    // does that once, at its first switching, and each run here would do it at its only one.
    environment << QStringLiteral("LD_BIND_NOW=1");
    const qint64 pid = spawn(launch, environment);
    if (pid <= 0) {
        ++m_startFailures;
        return false;
    }
    m_runs.append({pid, dueSecond, 0});
    m_due << dueSecond * kNsPerSecond;
    return true;
}

void SwitchingRuns::end(qint64 dueSecond)
{
    for (Run &run : m_runs) {
        if (run.dueSecond == dueSecond && run.endedNs == 0) {
            kill(pid_t(run.pid), SIGTERM);
            run.endedNs = realtimeNs();
        }
    }
}

void SwitchingRuns::reap()
{
    const qint64 now = realtimeNs();
    m_runs.removeIf([this, now](const Run &run) {
        if (waitpid(pid_t(run.pid), nullptr, WNOHANG) == pid_t(run.pid))
            return true;
        if (run.endedNs > 0 && now - run.endedNs > kEndTimeoutNs) {
            kill(pid_t(run.pid), SIGKILL);
            waitpid(pid_t(run.pid), nullptr, 0);
            ++m_killed;
            return true;
        }
        return false;
    });
}

void SwitchingRuns::endAll()
{
    for (Run &run : m_runs) {
        if (run.endedNs == 0) {
            kill(pid_t(run.pid), SIGTERM);
            run.endedNs = realtimeNs();
        }
    }
    const qint64 deadline = realtimeNs() + kEndTimeoutNs;
    while (!m_runs.isEmpty() && realtimeNs() < deadline) {
        reap();
        usleep(20'000);
    }
    for (const Run &run : m_runs) {
        kill(pid_t(run.pid), SIGKILL);
        waitpid(pid_t(run.pid), nullptr, 0);
    }
    m_runs.clear();
}
