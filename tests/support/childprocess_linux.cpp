#include "childprocess.h"

#include "testplatform.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void dieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the line above.
    if (::getppid() != parent)
        ::_exit(1);
}

} // namespace

void endWithThisProcess(QProcess &process, bool ownProcessGroup)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, ownProcessGroup] {
        if (ownProcessGroup)
            ::setpgid(0, 0);
        dieWithParent(parent);
    });
}

StalledStandardError::StalledStandardError(QProcess &process)
{
    if (!makePipe(m_ends))
        qFatal("no pipe for a child's standard error");
    fillPipe(m_ends[1]);
    const pid_t parent = ::getpid();
    const int writeEnd = m_ends[1];
    process.setChildProcessModifier([parent, writeEnd] {
        dieWithParent(parent);
        ::dup2(writeEnd, STDERR_FILENO);
    });
}

StalledStandardError::~StalledStandardError()
{
    started();
    if (m_ends[0] >= 0)
        ::close(m_ends[0]);
}

void StalledStandardError::started()
{
    if (m_ends[1] >= 0)
        ::close(m_ends[1]);
    m_ends[1] = -1;
}
