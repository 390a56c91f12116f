#include "notifywatch.h"

#include "procstat.h"
#include "wallclock.h"

#include <QFile>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// How often a wait looks whether the process has ended without a word.
constexpr int kExitCheckMs = 100;

// Whether one notify message holds the line "READY=1".
bool saysReady(const QByteArray &message)
{
    return message.split('\n').contains(QByteArrayLiteral("READY=1"));
}
} // namespace

NotifyWatch::NotifyWatch(const QString &path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    m_socket = fd;
}

NotifyWatch::~NotifyWatch()
{
    if (m_socket < 0)
        return;
    close(m_socket);
    QFile::remove(m_path);
}

std::optional<qint64> NotifyWatch::waitForReady(qint64 pid, int timeoutMs)
{
    if (m_socket < 0)
        return std::nullopt;
    const qint64 deadline = realtimeNs() + qint64(timeoutMs) * 1'000'000;
    for (;;) {
        char data[4096];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec part{data, sizeof data};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = recvmsg(m_socket, &message, MSG_CMSG_CLOEXEC);
        if (size >= 0) {
            // Stamped on arrival, as a service manager would see it.
            const qint64 arrived = realtimeNs();
            std::optional<qint64> sender;
            for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
                    ucred credentials{};
                    std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
                    sender = credentials.pid;
                }
            }
            if (sender == pid && saysReady(QByteArray(data, qsizetype(size))))
                return arrived;
            continue;
        }
        const qint64 left = deadline - realtimeNs();
        if (left <= 0 || processEnded(pid))
            return std::nullopt;
        pollfd socket{m_socket, POLLIN, 0};
        poll(&socket, 1, int(qMin<qint64>(left / 1'000'000 + 1, kExitCheckMs)));
    }
}
