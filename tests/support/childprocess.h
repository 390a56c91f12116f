/*
 * What a test asks of the child processes it starts, as the platform does it: one file per
 * platform behind it.
 */
#pragma once

#include <QProcess>

// Makes a child process end with the test process that started it, however the test ends: a
// test that crashes, aborts on a fatal message or is killed by a time-out runs no destructors,
// and a child left behind would outlive it. Call before start(), from the thread that starts it.
// ownProcessGroup: the child leads a process group of its own, for a child the test stops
// (SIGSTOP): the kernel continues every stopped process of a group that is left without a parent
// outside it (SIGHUP, then SIGCONT), as the test's group is once the shell that started it in the
// background has ended. Windows has no process groups of that kind: there it changes nothing.
void endWithThisProcess(QProcess &process, bool ownProcessGroup = false);

// A pipe filled to its last byte that nobody reads, as the standard error of a child process
// that ends with this one: a write there waits for the reader, as it does on a terminal after
// Ctrl+S. Made before start(); started() once the child runs.
class StalledStandardError
{
    Q_DISABLE_COPY_MOVE(StalledStandardError)

public:
    explicit StalledStandardError(QProcess &process);
    ~StalledStandardError();

    // Lets go of this process's write end, so that only the child holds one.
    void started();

private:
    int m_ends[2] = {-1, -1};
};
