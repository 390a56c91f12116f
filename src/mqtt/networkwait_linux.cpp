#include "networkwait.h"

#include "mqtttexts.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace mqtt {

// An eventfd: one descriptor, whose counter never fills up.
NetworkWait::NetworkWait()
{
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0)
        throw std::runtime_error(texts::cannotStartNetworkThread(std::strerror(errno)));
    m_handles[0] = std::uintptr_t(wake);
}

NetworkWait::~NetworkWait()
{
    close(int(m_handles[0]));
}

// Never blocks: a counter that is already very high wakes the thread as well.
void NetworkWait::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(int(m_handles[0]), &one, sizeof one);
}

NetworkWait::Outcome NetworkWait::wait(int socket, bool wantWrite, int timeoutMs)
{
    const int wake = int(m_handles[0]);
    pollfd waited[] = {{socket, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {wake, POLLIN, 0}};
    const int ready = poll(waited, 2, timeoutMs);
    const int error = errno;
    if (waited[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake, &count, sizeof count);
    }
    Outcome outcome;
    if (ready < 0) {
        // A signal only ends the wait early.
        outcome.failed = error != EINTR;
        outcome.error = error;
        return outcome;
    }
    outcome.socketReady =
        ready > 0 && (waited[0].revents & (POLLIN | POLLOUT | POLLERR | POLLHUP)) != 0;
    return outcome;
}

} // namespace mqtt
