#include "mqttsubscriber.h"

#include "wallclock.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kAnswerTimeoutMs = 5000;
// Long enough that the broker never expects a ping during a run.
constexpr quint16 kKeepAliveSeconds = 65535;

enum PacketType : quint8
{
    kConnect = 1,
    kConnack = 2,
    kPublish = 3,
    kSubscribe = 8,
    kSuback = 9,
};

QByteArray remainingLength(qsizetype length)
{
    QByteArray bytes;
    do {
        quint8 digit = length % 128;
        length /= 128;
        if (length > 0)
            digit |= 0x80;
        bytes.append(char(digit));
    } while (length > 0);
    return bytes;
}

QByteArray sized(const QByteArray &text)
{
    QByteArray bytes;
    bytes.append(char(text.size() >> 8)).append(char(text.size() & 0xff));
    return bytes + text;
}

QByteArray packet(quint8 firstByte, const QByteArray &body)
{
    return QByteArray(1, char(firstByte)) + remainingLength(body.size()) + body;
}

// The length of the first whole packet in bytes, and where its body starts; none while it is
// not complete.
std::optional<std::pair<qsizetype, qsizetype>> firstPacket(const QByteArray &bytes)
{
    qsizetype length = 0;
    int shift = 0;
    for (qsizetype i = 1; i < bytes.size() && i <= 4; ++i) {
        const auto digit = quint8(bytes.at(i));
        length += qsizetype(digit & 0x7f) << shift;
        shift += 7;
        if (!(digit & 0x80)) {
            const qsizetype bodyStart = i + 1;
            if (bytes.size() < bodyStart + length)
                return std::nullopt;
            return std::pair{bodyStart + length, bodyStart};
        }
    }
    return std::nullopt;
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(qPrintable(QStringLiteral("MQTT subscriber: %1").arg(what)));
}

void sendAll(int socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(QStringLiteral("send failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        sent += n;
    }
}

// Waits for one whole packet of the given type, as the broker's answer.
QByteArray awaitAnswer(int socket, PacketType type)
{
    QByteArray bytes;
    const qint64 deadline = realtimeNs() + qint64(kAnswerTimeoutMs) * 1'000'000;
    for (;;) {
        if (const auto whole = firstPacket(bytes)) {
            if (quint8(bytes.at(0)) >> 4 != type)
                fail(QStringLiteral("unexpected packet type %1").arg(quint8(bytes.at(0)) >> 4));
            return bytes.mid(whole->second, whole->first - whole->second);
        }
        const qint64 left = deadline - realtimeNs();
        pollfd wait{socket, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, int(left / 1'000'000) + 1) <= 0)
            fail(QStringLiteral("no answer from the broker"));
        char chunk[256];
        const ssize_t n = recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            fail(QStringLiteral("the broker closed the connection"));
        bytes.append(chunk, n);
    }
}
} // namespace

MqttSubscriber::MqttSubscriber(quint16 port, const QByteArray &clientId, const QByteArray &topic)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        fail(QStringLiteral("no socket"));
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Before any byte arrives, so that every packet is stamped.
    const bool stamps = setsockopt(m_socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
    sockaddr_in broker{};
    broker.sin_family = AF_INET;
    broker.sin_port = htons(port);
    broker.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&broker), sizeof broker) != 0) {
        close(m_socket);
        fail(QStringLiteral("cannot connect to 127.0.0.1:%1").arg(port));
    }
    try {
        if (!stamps)
            fail(QStringLiteral("the kernel gives no receive times (SO_TIMESTAMPNS)"));
        QByteArray connect = sized("MQTT");
        connect.append(char(4));    // protocol level 3.1.1
        connect.append(char(0x02)); // clean session
        connect.append(char(kKeepAliveSeconds >> 8)).append(char(kKeepAliveSeconds & 0xff));
        connect += sized(clientId);
        sendAll(m_socket, packet(kConnect << 4, connect));
        const QByteArray connack = awaitAnswer(m_socket, kConnack);
        if (connack.size() < 2 || connack.at(1) != 0)
            fail(QStringLiteral("connection refused"));

        QByteArray subscribe;
        subscribe.append(char(0)).append(char(1)); // packet id 1
        subscribe += sized(topic);
        subscribe.append(char(0)); // QoS 0: the broker sends, nothing is acknowledged
        sendAll(m_socket, packet(kSubscribe << 4 | 0x02, subscribe));
        const QByteArray suback = awaitAnswer(m_socket, kSuback);
        if (suback.size() < 3 || quint8(suback.at(2)) >= 0x80)
            fail(QStringLiteral("subscription to %1 refused").arg(QString::fromUtf8(topic)));
    } catch (...) {
        close(m_socket);
        throw;
    }
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
}

MqttSubscriber::~MqttSubscriber()
{
    close(m_socket);
}

bool MqttSubscriber::readAvailable()
{
    for (;;) {
        char data[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec part{data, sizeof data};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = recvmsg(m_socket, &message, 0);
        if (size == 0)
            return false;
        if (size < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        std::optional<qint64> stamp;
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
                timespec at{};
                std::memcpy(&at, CMSG_DATA(header), sizeof at);
                stamp = qint64(at.tv_sec) * kNsPerSecond + at.tv_nsec;
            }
        }
        if (m_pending.isEmpty()) {
            m_pendingNs = stamp.value_or(realtimeNs());
            m_pendingStamped = stamp.has_value();
        }
        m_pending.append(data, size);
        takePackets(stamp.value_or(realtimeNs()), stamp.has_value());
    }
}

void MqttSubscriber::takePackets(qint64 chunkNs, bool stamped)
{
    while (const auto whole = firstPacket(m_pending)) {
        const auto [length, bodyStart] = *whole;
        const auto firstByte = quint8(m_pending.at(0));
        if (firstByte >> 4 == kPublish && length - bodyStart >= 2) {
            const QByteArray body = m_pending.mid(bodyStart, length - bodyStart);
            const qsizetype topicLength = quint8(body.at(0)) << 8 | quint8(body.at(1));
            // QoS 1 and 2 carry a packet id after the topic.
            const qsizetype payloadStart = 2 + topicLength + ((firstByte & 0x06) ? 2 : 0);
            if (payloadStart <= body.size()) {
                m_messages.append({body.mid(2, topicLength), body.mid(payloadStart), m_pendingNs});
                if (!m_pendingStamped)
                    ++m_unstamped;
            }
        }
        m_pending.remove(0, length);
        // Packets that begin in this chunk arrived with it.
        m_pendingNs = chunkNs;
        m_pendingStamped = stamped;
    }
}
