#include "mqttsubscriber.h"

#include "mqttwire.h"
#include "wallclock.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mqttwire;

MqttSubscriber::MqttSubscriber(quint16 port, const QByteArray &clientId, const QByteArray &topic)
    : m_socket(connectClient(port, clientId, true))
{
    try {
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
        iovec part{data, size_t(std::min<qsizetype>(toPacketEnd(), sizeof data))};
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
        m_pending.append(data, size);
        // The read that completes a packet took its last segment: that is when it arrived.
        if (firstPacket(m_pending))
            takePacket(stamp.value_or(realtimeNs()), stamp.has_value());
    }
}

qsizetype MqttSubscriber::toPacketEnd() const
{
    qsizetype length = 0;
    int shift = 0;
    for (qsizetype i = 1; i < m_pending.size() && i <= 4; ++i) {
        const auto digit = quint8(m_pending.at(i));
        length += qsizetype(digit & 0x7f) << shift;
        shift += 7;
        if (!(digit & 0x80))
            return std::max<qsizetype>(i + 1 + length - m_pending.size(), 1);
    }
    return 1;
}

void MqttSubscriber::takePacket(qint64 receivedNs, bool stamped)
{
    const auto [length, bodyStart] = *firstPacket(m_pending);
    const auto firstByte = quint8(m_pending.at(0));
    if (firstByte >> 4 == kPublish && length - bodyStart >= 2) {
        const QByteArray body = m_pending.mid(bodyStart, length - bodyStart);
        const qsizetype topicLength = quint8(body.at(0)) << 8 | quint8(body.at(1));
        // QoS 1 and 2 carry a packet id after the topic.
        const qsizetype payloadStart = 2 + topicLength + ((firstByte & 0x06) ? 2 : 0);
        if (payloadStart <= body.size()) {
            m_messages.append({body.mid(2, topicLength), body.mid(payloadStart), receivedNs});
            if (!stamped)
                ++m_unstamped;
        }
    }
    m_pending.remove(0, length);
}
