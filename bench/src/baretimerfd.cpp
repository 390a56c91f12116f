#include "baretimerfd.h"

#include "wallclock.h"

#include <cerrno>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

BareTimerfd::BareTimerfd()
{
    m_timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_timer < 0 || m_stop < 0) {
        if (m_timer >= 0)
            close(m_timer);
        if (m_stop >= 0)
            close(m_stop);
        throw std::runtime_error("no timerfd for the bare reference ticker");
    }
    m_thread = std::thread([this] { run(); });
}

BareTimerfd::~BareTimerfd()
{
    stop();
    close(m_timer);
    close(m_stop);
}

QList<qint64> BareTimerfd::stop()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        while (write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    return m_wakeUps;
}

void BareTimerfd::run()
{
    for (;;) {
        const qint64 next = (realtimeNs() / kNsPerSecond + 1) * kNsPerSecond;
        itimerspec expiry{};
        expiry.it_value.tv_sec = time_t(next / kNsPerSecond);
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
        pollfd waits[2] = {{m_timer, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0)
            continue;
        const qint64 woke = realtimeNs();
        if (waits[1].revents)
            return;
        quint64 expirations = 0;
        if (read(m_timer, &expirations, sizeof expirations) == sizeof expirations)
            m_wakeUps.append(woke);
    }
}
