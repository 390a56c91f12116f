/*
 * A libmosquitto client made from the broker settings (protocol, login, TLS), and the line that
 * tells why one of its connections ended.
 */
#pragma once

#include "devicesfile.h"

#include <string>

struct mosquitto;

namespace builtin {

// Two clients with one id knock each other off the broker, so each running program has its own.
std::string defaultClientId();

// "host:port", "[host]:port" for an IPv6 address.
std::string brokerAddress(const BrokerSettings &broker);

// A threaded client with owner as its callbacks' user data, which has no callbacks yet; null,
// with problem set to the line for the user, when it cannot be made.
mosquitto *newMqttClient(const BrokerSettings &broker, const std::string &clientId, void *owner,
                         int keepAliveSeconds, std::string &problem);

// What the library told while one connection lasted.
struct ConnectionEnd
{
    bool wasConnected = false;
    std::string refusal;      // the broker's reason for refusing it
    std::string dropReason;   // the library's reason for a connection that broke
    std::string libraryError; // the library's last error line, which names a TLS failure
};

// The line for a connection that ended with the loop's result and errno.
std::string connectionEndText(const ConnectionEnd &end, int result, int error,
                              const std::string &address, int keepAliveSeconds);

} // namespace builtin
