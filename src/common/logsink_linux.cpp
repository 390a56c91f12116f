#include "logsink.h"

#include "logline.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace common {

struct LogSink::Target
{
    int fd = -1;
    bool toJournal = false;
    bool socket = false;

    // One write; a socket is never allowed to raise SIGPIPE, nor to wait when told not to.
    ssize_t writeSome(const char *data, std::size_t size, bool mayWait) const
    {
        if (socket)
            return ::send(fd, data, size, MSG_NOSIGNAL | (mayWait ? 0 : MSG_DONTWAIT));
        return ::write(fd, data, size);
    }
};

LogSink::LogSink(int fd) : m_target(std::make_unique<Target>())
{
    m_target->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    m_target->toJournal = isJournal(fd);
    struct stat info = {};
    m_target->socket =
        m_target->fd >= 0 && ::fstat(m_target->fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

LogSink::~LogSink()
{
    if (m_target->fd >= 0)
        ::close(m_target->fd);
}

bool LogSink::toJournal() const
{
    return m_target->toJournal;
}

void LogSink::writeAll(std::string_view data) const
{
    while (!data.empty()) {
        const ssize_t written = m_target->writeSome(data.data(), data.size(), true);
        if (written > 0) {
            data.remove_prefix(std::size_t(written));
        } else if (written < 0 && errno == EAGAIN) {
            // Someone made the file non-blocking.
            pollfd ready{m_target->fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// In pieces that a pipe reported ready takes without waiting.
bool LogSink::writeBefore(std::string_view data,
                          std::chrono::steady_clock::time_point deadline) const
{
    const int fd = m_target->fd;
    if (fd < 0)
        return true; // no standard error: nobody to wait for
    while (!data.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(std::max<long long>(left.count(), 0)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return false;
        if (polled < 0 || (ready.revents & (POLLERR | POLLNVAL)))
            return true; // nobody to tell: nothing to wait for
        const ssize_t written =
            m_target->writeSome(data.data(), std::min<std::size_t>(data.size(), PIPE_BUF), false);
        if (written > 0)
            data.remove_prefix(std::size_t(written));
        else if (written < 0 && errno != EAGAIN && errno != EINTR)
            return true;
    }
    return true;
}

void writeUnstampedLine(std::string_view utf8Line)
{
    std::fwrite(utf8Line.data(), 1, utf8Line.size(), stderr);
    std::fflush(stderr);
}

// With every signal blocked, so that the program's signals go to its other threads, and a
// write to a reader that went away gives EPIPE here rather than killing the process.
std::thread startQuietThread(std::function<void()> run)
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    struct Restore
    {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::move(run));
}

} // namespace common
