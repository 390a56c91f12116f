#include "procstat.h"

#include <QDir>
#include <QString>

#include <fstream>
#include <sstream>
#include <string>

namespace {
// /proc files report a size of 0, so they are read to their end rather than by size.
std::string readProcFile(const QString &path)
{
    std::ifstream file(path.toStdString());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The number after "key:" in a /proc status file.
std::optional<qint64> statusField(const std::string &status, const std::string &key)
{
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() &&
            line[key.size()] == ':')
            return std::stoll(line.substr(key.size() + 1));
    }
    return std::nullopt;
}
} // namespace

ProcessCounters readProcessCounters(qint64 pid)
{
    ProcessCounters counters;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tids = QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        const QString dir = taskDir + QLatin1Char('/') + tid;
        // schedstat's first field is the thread's time on a CPU in nanoseconds; /proc/PID/stat
        // counts in 10 ms clock ticks, too coarse for a program that sleeps almost all the time.
        const std::string schedstat = readProcFile(dir + QStringLiteral("/schedstat"));
        const std::string status = readProcFile(dir + QStringLiteral("/status"));
        if (schedstat.empty() || status.empty())
            continue;
        ThreadCounters thread;
        thread.cpuNs = std::stoll(schedstat);
        thread.switches = statusField(status, "voluntary_ctxt_switches").value_or(0) +
                          statusField(status, "nonvoluntary_ctxt_switches").value_or(0);
        counters.insert(tid.toLongLong(), thread);
    }
    return counters;
}

ThreadCounters usedBetween(const ProcessCounters &before, const ProcessCounters &after)
{
    ThreadCounters used;
    for (auto thread = after.cbegin(); thread != after.cend(); ++thread) {
        const ThreadCounters start = before.value(thread.key());
        used.cpuNs += thread->cpuNs - start.cpuNs;
        used.switches += thread->switches - start.switches;
    }
    return used;
}

std::optional<qint64> peakResidentKiB(qint64 pid)
{
    return statusField(readProcFile(QStringLiteral("/proc/%1/status").arg(pid)), "VmHWM");
}

bool processEnded(qint64 pid)
{
    const std::string stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state follows the command name, which is in parentheses and may hold blanks.
    const size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 2] == 'Z';
}
