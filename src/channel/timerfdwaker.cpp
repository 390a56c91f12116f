#include "timerfdwaker.h"

#include <cerrno>
#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

std::unique_ptr<TimerFdWaker> TimerFdWaker::create(QObject *parent)
{
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TimerFdWaker>(new TimerFdWaker(fd, parent));
}

TimerFdWaker::TimerFdWaker(int fd, QObject *parent)
    : SecondWaker(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &TimerFdWaker::onReadable);
}

TimerFdWaker::~TimerFdWaker()
{
    m_notifier.setEnabled(false);
    close(m_fd);
}

void TimerFdWaker::aimAt(qint64 epochSecond)
{
    if (m_cancelOnSet && arm(epochSecond, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET))
        return;
    // Kernels before 3.0 cannot wake on a set clock; the wake at the old second then finds it.
    m_cancelOnSet = false;
    arm(epochSecond, TFD_TIMER_ABSTIME);
}

void TimerFdWaker::cancel()
{
    const itimerspec disarmed{};
    timerfd_settime(m_fd, 0, &disarmed, nullptr);
}

bool TimerFdWaker::arm(qint64 epochSecond, int flags)
{
    itimerspec at{};
    at.it_value.tv_sec = time_t(epochSecond);
    return timerfd_settime(m_fd, flags, &at, nullptr) == 0;
}

void TimerFdWaker::onReadable()
{
    std::uint64_t expirations = 0;
    // Fails with ECANCELED when the clock was set: a wake all the same, to re-aim.
    if (read(m_fd, &expirations, sizeof expirations) < 0 && errno != ECANCELED)
        return;
    emit woke();
}
