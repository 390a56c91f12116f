#include "childprocess.h"

#include "testplatform.h"

#include <windows.h>

#include <io.h>

namespace {

// This process in a job that ends every process in it once the job's last handle is gone: with
// this process, however it ends. Children started later are in it as well.
void joinAJobThatEndsWithThisProcess()
{
    static const bool joined = [] {
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (!job)
            return false;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        // The handle is kept open on purpose, for as long as the process lives.
        return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits) &&
               AssignProcessToJobObject(job, GetCurrentProcess());
    }();
    (void)joined;
}

} // namespace

void endWithThisProcess(QProcess &, bool)
{
    joinAJobThatEndsWithThisProcess();
}

StalledStandardError::StalledStandardError(QProcess &process)
{
    joinAJobThatEndsWithThisProcess();
    if (!makePipe(m_ends))
        qFatal("no pipe for a child's standard error");
    fillPipe(m_ends[1]);
    const HANDLE writeEnd = HANDLE(_get_osfhandle(m_ends[1]));
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    process.setCreateProcessArgumentsModifier([writeEnd](QProcess::CreateProcessArguments *args) {
        args->inheritHandles = TRUE;
        args->startupInfo->dwFlags |= STARTF_USESTDHANDLES;
        args->startupInfo->hStdError = writeEnd;
    });
}

StalledStandardError::~StalledStandardError()
{
    started();
    if (m_ends[0] >= 0)
        _close(m_ends[0]);
}

void StalledStandardError::started()
{
    if (m_ends[1] >= 0)
        _close(m_ends[1]);
    m_ends[1] = -1;
}
