#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Makes a child process end with the test process that started it, however the test ends: a
// test that crashes, aborts on a fatal message or is killed by a time-out runs no destructors,
// and a child left behind would outlive it. Call before start(), from the thread that starts it.
// ownProcessGroup: the child leads a process group of its own, for a child the test stops
// (SIGSTOP): the kernel continues every stopped process of a group that is left without a parent
// outside it (SIGHUP, then SIGCONT), as the test's group is once the shell that started it in the
// background has ended.
inline void endWithThisProcess(QProcess &process, bool ownProcessGroup = false)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, ownProcessGroup] {
        if (ownProcessGroup)
            ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone before the line above.
        if (::getppid() != parent)
            ::_exit(1);
    });
}
