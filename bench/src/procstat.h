#pragma once

#include <QHash>
#include <QtGlobal>

#include <optional>

// What the kernel has counted for one thread.
struct ThreadCounters
{
    qint64 cpuNs = 0;
    // Voluntary and involuntary context switches: each is the thread going to sleep or being put
    // aside, so their sum is how often it was woken.
    qint64 switches = 0;
};

// Every thread of a process, by thread id, read from /proc.
using ProcessCounters = QHash<qint64, ThreadCounters>;

ProcessCounters readProcessCounters(qint64 pid);
// What the process used between two readings; a thread born in between counts in full.
ThreadCounters usedBetween(const ProcessCounters &before, const ProcessCounters &after);

// Whether the process is gone or a zombie that nobody has reaped yet.
bool processEnded(qint64 pid);

// The peak resident set (VmHWM) in KiB.
std::optional<qint64> peakResidentKiB(qint64 pid);
