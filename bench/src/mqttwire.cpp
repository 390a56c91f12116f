#include "mqttwire.h"

#include "wallclock.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mqttwire {

namespace {
constexpr int kAnswerTimeoutMs = 5000;
// Long enough that the broker never expects a ping during a run.
constexpr quint16 kKeepAliveSeconds = 65535;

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
} // namespace

void fail(const QString &what)
{
    throw std::runtime_error(qPrintable(QStringLiteral("MQTT client: %1").arg(what)));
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

QByteArray publishPacket(const QByteArray &topic, const QByteArray &payload, int qos,
                         quint16 packetId)
{
    QByteArray body = sized(topic);
    if (qos > 0)
        body.append(char(packetId >> 8)).append(char(packetId & 0xff));
    body += payload;
    return packet(quint8(kPublish << 4 | (qos & 0x03) << 1), body);
}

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

int connectClient(quint16 port, const QByteArray &clientId, bool receiveTimestamps)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail(QStringLiteral("no socket"));
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Before any byte arrives, so that every packet is stamped.
    const bool stamps =
        !receiveTimestamps || setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
    sockaddr_in broker{};
    broker.sin_family = AF_INET;
    broker.sin_port = htons(port);
    broker.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&broker), sizeof broker) != 0) {
        close(fd);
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
        sendAll(fd, packet(kConnect << 4, connect));
        const QByteArray connack = awaitAnswer(fd, kConnack);
        if (connack.size() < 2 || connack.at(1) != 0)
            fail(QStringLiteral("connection refused"));
    } catch (...) {
        close(fd);
        throw;
    }
    return fd;
}

} // namespace mqttwire
