#include "terminationsignals.h"

#include <QWidget>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler can only reach the program through state of its own; it writes one byte
// here and the event loop does the rest.
int g_signalWriteEnd = -1;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalWriteEnd, &byte, 1);
}
} // namespace

void closeOnTerminationSignals(QWidget &window)
{
    int ends[2];
    if (g_signalWriteEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    g_signalWriteEnd = ends[1];

    auto *notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, fd = ends[0]] {
        char byte;
        [[maybe_unused]] const auto read = ::read(fd, &byte, 1);
        window.close();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
#else
void closeOnTerminationSignals(QWidget &) {}
#endif
