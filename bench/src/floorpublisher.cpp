#include "floorpublisher.h"

#include "mqttwire.h"
#include "wallclock.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
constexpr quint16 kPacketId = 1;
// How long the thread waits after a write for the broker's PUBACK, well inside the second.
constexpr int kAcknowledgementWaitMs = 200;
} // namespace

FloorPublisher::FloorPublisher(quint16 port, const QByteArray &topic, const QByteArray &payload,
                               NextSecond next)
    : m_publish(mqttwire::publishPacket(topic, payload, 1, kPacketId)), m_next(std::move(next))
{
    m_socket = mqttwire::connectClient(port, QByteArrayLiteral("bench-floor"), false);
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    m_timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_timer < 0 || m_stop < 0) {
        for (const int fd : {m_socket, m_timer, m_stop}) {
            if (fd >= 0)
                close(fd);
        }
        throw std::runtime_error("no timerfd or eventfd for the floor publisher");
    }
    m_thread = std::thread([this] { run(); });
}

FloorPublisher::~FloorPublisher()
{
    stop();
    close(m_socket);
    close(m_timer);
    close(m_stop);
}

QList<qint64> FloorPublisher::stop()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        while (write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    return m_sent;
}

void FloorPublisher::run()
{
    for (;;) {
        const qint64 second = m_next(realtimeNs() / kNsPerSecond);
        itimerspec expiry{};
        expiry.it_value.tv_sec = time_t(second);
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &expiry, nullptr);
        pollfd waits[2] = {{m_timer, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0)
            continue;
        if (waits[1].revents)
            return;
        quint64 expirations = 0;
        if (read(m_timer, &expirations, sizeof expirations) != sizeof expirations)
            continue;
        // The same packet id each time: each PUBLISH is acknowledged long before the next.
        const qint64 writing = realtimeNs();
        if (write(m_socket, m_publish.constData(), size_t(m_publish.size())) == m_publish.size()) {
            m_sent << second * kNsPerSecond;
            m_writes << writing;
        }
        takeAcknowledgements();
    }
}

// Reads the broker's PUBACK after the write, so that nothing is left to read on the measured
// path and the socket never fills.
void FloorPublisher::takeAcknowledgements()
{
    pollfd wait{m_socket, POLLIN, 0};
    if (poll(&wait, 1, kAcknowledgementWaitMs) <= 0)
        return;
    char bytes[256];
    while (recv(m_socket, bytes, sizeof bytes, 0) > 0) {
    }
}
