#include "headlessservice.h"

HeadlessService::HeadlessService(ProgramRun &run, ServiceNotifier &notifier, QObject *parent)
    : QObject(parent), m_run(run), m_notifier(notifier)
{
}

std::optional<ProgramRun::StartFailure> HeadlessService::start()
{
    if (std::optional<ProgramRun::StartFailure> failure = m_run.start())
        return failure;
    connect(&m_run, &ProgramRun::ticked, this, [this] { m_notifier.watchdog(); });
    m_notifier.ready();
    return std::nullopt;
}

void HeadlessService::reload()
{
    m_run.reload();
}

void HeadlessService::stop()
{
    m_notifier.stopping();
    m_run.finish(false);
    emit stopped();
}
