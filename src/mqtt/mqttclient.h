/*
 * A libmosquitto client made from the broker settings (protocol, login, TLS, a last will), and
 * the text that tells why one of its connections ended. The texts begin with what they are
 * about; the link puts its own name before them.
 */
#pragma once

#include "brokersection.h"

#include <string>

struct mosquitto;

namespace mqtt {

using devicesfile::BrokerSettings;

// Two clients with one id knock each other off the broker, so each running program has its own.
std::string defaultClientId();

// "host:port", "[host]:port" for an IPv6 address.
std::string brokerAddress(const BrokerSettings &broker);

// What the broker publishes, retained and with QoS 1, for a connection that ends without a
// DISCONNECT.
struct Will
{
    std::string topic;
    std::string payload;
};

// A client with owner as its callbacks' user data, which has no callbacks yet; null, with
// problem set to the text for the user, when it cannot be made. It is not threaded: it is used by
// one thread at a time, under one lock of the owner's, so that a publish is written at once, on
// the caller's thread, and the owner runs the network steps itself. Every callback then runs
// with that lock held, in whichever thread made the call.
mosquitto *newMqttClient(const BrokerSettings &broker, const std::string &clientId, void *owner,
                         int keepAliveSeconds, const Will *will, std::string &problem);

// What the library told while one connection lasted.
struct ConnectionEnd
{
    bool wasConnected = false;
    std::string refusal;      // the broker's reason for refusing it
    std::string dropReason;   // the library's reason for a connection that broke
    std::string libraryError; // the library's last error line, which names a TLS failure
};

// The text for a connection that ended with the loop's result and errno.
std::string connectionEndText(const ConnectionEnd &end, int result, int error,
                              const std::string &address, int keepAliveSeconds);

} // namespace mqtt
