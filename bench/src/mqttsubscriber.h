#pragma once

#include <QByteArray>
#include <QList>

// One message as the subscriber received it.
struct MqttMessage
{
    QByteArray topic;
    QByteArray payload;
    // When the broker's packet entered this machine's receive path, from the kernel
    // (SO_TIMESTAMPNS), however late this process got to read it; on loopback that is the
    // moment the broker sent it.
    qint64 receivedNs = 0;
};

// A subscriber of one topic on a broker at 127.0.0.1, speaking just enough MQTT 3.1.1 over a
// plain TCP socket to receive QoS 0 messages: the kernel's receive time is then the message's
// and nothing in a client library stands between. It reads one packet at a time, never past its
// end: a read gives the receive time of the last segment it took, so packets read together would
// share the later one's.
class MqttSubscriber
{
    Q_DISABLE_COPY_MOVE(MqttSubscriber)

public:
    // Connects and subscribes, waiting for the broker's answers. Throws std::runtime_error.
    MqttSubscriber(quint16 port, const QByteArray &clientId, const QByteArray &topic);
    ~MqttSubscriber();

    // For poll(): readable when something arrived.
    int socket() const { return m_socket; }
    // Reads what has arrived without waiting. False when the broker closed the connection.
    bool readAvailable();
    // Every message so far, in order.
    const QList<MqttMessage> &messages() const { return m_messages; }
    // Messages whose time had to be taken on reading, because the kernel gave none.
    int unstampedMessages() const { return m_unstamped; }

private:
    // How many bytes to read next: the rest of the packet begun, or one of its fixed header.
    qsizetype toPacketEnd() const;
    void takePacket(qint64 receivedNs, bool stamped);

    int m_socket = -1;
    // Bytes of a packet not yet complete.
    QByteArray m_pending;
    QList<MqttMessage> m_messages;
    int m_unstamped = 0;
};
