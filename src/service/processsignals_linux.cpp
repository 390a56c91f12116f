#include "processsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler can only reach the program through state of its own: it raises its flag
// and, only when the flag was down, writes one byte here to wake the event loop. A byte per
// signal would fill the socket after a few hundred unread ones (a burst of SIGHUPs), and the
// byte of a SIGTERM after them would be lost.
int g_writeEnd = -1;
std::atomic<bool> g_stopAsked = false;
std::atomic<bool> g_reloadAsked = false;
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch only these");

void onSignal(int number)
{
    std::atomic<bool> &asked = number == SIGHUP ? g_reloadAsked : g_stopAsked;
    if (asked.exchange(true))
        return;
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}
} // namespace

ProcessSignals::ProcessSignals(QObject *parent) : QObject(parent)
{
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (g_writeEnd >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    g_stopAsked = false;
    g_reloadAsked = false;
    auto *notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ProcessSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

ProcessSignals::~ProcessSignals()
{
    if (m_readEnd < 0)
        return;
    // The default actions again: a signal after this ends the process as it would any other.
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, SIG_DFL);
    ::close(g_writeEnd);
    ::close(m_readEnd);
    g_writeEnd = -1;
}

// The wake bytes first, then the flags: a signal that comes in between raises a flag that is
// seen now, or, once its flag was taken down, writes a byte of its own for the next round.
void ProcessSignals::readPending()
{
    char bytes[16];
    while (::read(m_readEnd, bytes, sizeof bytes) > 0) {
    }
    const bool stopAsked = g_stopAsked.exchange(false);
    const bool reloadAsked = g_reloadAsked.exchange(false);
    // A stop outweighs a reload that came with it: its handler may end the program.
    if (stopAsked)
        emit stop();
    if (reloadAsked)
        emit reload();
}
