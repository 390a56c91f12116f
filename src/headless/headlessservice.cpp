#include "headlessservice.h"

#include "clock.h"

namespace {
// The run ticks once a second: a beat left for the next tick comes that much later.
constexpr std::chrono::milliseconds kTickInterval{1000};
} // namespace

HeadlessService::HeadlessService(ProgramRun &run, ServiceNotifier &notifier, QObject *parent)
    : QObject(parent), m_run(run), m_notifier(notifier)
{
}

std::optional<ProgramRun::StartFailure> HeadlessService::start()
{
    if (std::optional<ProgramRun::StartFailure> failure = m_run.start())
        return failure;
    // As systemd advises: a beat at half the interval at the latest.
    if (const std::optional<std::chrono::microseconds> interval = m_notifier.watchdogInterval()) {
        m_beatWithin = std::chrono::duration_cast<std::chrono::milliseconds>(*interval / 2);
        connect(&m_run, &ProgramRun::ticked, this, &HeadlessService::ticked);
    }
    m_notifier.ready();
    return std::nullopt;
}

void HeadlessService::ticked()
{
    const qint64 now = m_run.clock().monotonicMs();
    if (m_lastBeatMs && now + kTickInterval.count() - *m_lastBeatMs <= m_beatWithin.count())
        return;
    m_lastBeatMs = now;
    m_notifier.watchdog();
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
