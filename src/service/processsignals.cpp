#include "processsignals.h"

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler can only reach the program through state of its own; it writes the signal's
// number here and the event loop does the rest.
int g_writeEnd = -1;

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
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

void ProcessSignals::readPending()
{
    char numbers[16];
    const auto count = ::read(m_readEnd, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i) {
        if (numbers[i] == SIGHUP) {
            emit reload();
        } else {
            emit stop();
        }
    }
}
#else
ProcessSignals::ProcessSignals(QObject *parent) : QObject(parent) {}
ProcessSignals::~ProcessSignals() = default;
void ProcessSignals::readPending() {}
#endif
