#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// MQTT 3.1.1 as far as the benchmark's own clients speak it, over a plain TCP socket to a broker
// on 127.0.0.1: the packets they send and read, and the blocking exchanges of their set-up.
// Every failure is thrown as std::runtime_error.
namespace mqttwire {

enum PacketType : quint8
{
    kConnect = 1,
    kConnack = 2,
    kPublish = 3,
    kPuback = 4,
    kSubscribe = 8,
    kSuback = 9,
};

QByteArray packet(quint8 firstByte, const QByteArray &body);
// A string as MQTT sends it: its length in two bytes, then the bytes.
QByteArray sized(const QByteArray &text);
// A whole PUBLISH; QoS 1 carries the packet id.
QByteArray publishPacket(const QByteArray &topic, const QByteArray &payload, int qos,
                         quint16 packetId);

// The length of the first whole packet in bytes, and where its body starts; none while it is
// not complete.
std::optional<std::pair<qsizetype, qsizetype>> firstPacket(const QByteArray &bytes);

// A TCP socket to 127.0.0.1:port with Nagle's algorithm off, connected as the client (clean
// session, CONNACK awaited). Options are set on the socket before the connection is made.
int connectClient(quint16 port, const QByteArray &clientId, bool receiveTimestamps);
void sendAll(int socket, const QByteArray &bytes);
// Waits for one whole packet of the given type, as the broker's answer, and gives its body.
QByteArray awaitAnswer(int socket, PacketType type);

[[noreturn]] void fail(const QString &what);

} // namespace mqttwire
