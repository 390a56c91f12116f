#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Makes a child process end with the test process that started it, however the test ends: a
// test that crashes, aborts on a fatal message or is killed by a time-out runs no destructors,
// and a child left behind would outlive it. Call before start(), from the thread that starts it.
inline void endWithThisProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone before the line above.
        if (::getppid() != parent)
            ::_exit(1);
    });
}
