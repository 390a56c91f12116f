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

// Who may use a client, and so where a publish is written to the socket.
enum class ClientUse
{
    // From any thread: a publish is queued for the network thread, which runs mosquitto_loop.
    Threaded,
    // One thread at a time, under one lock of the owner's, as the library then counts on: a
    // publish is written at once, on the caller's thread, and the owner runs the network steps
    // itself. Every callback then runs with that lock held, in whichever thread made the call.
    Locked,
};

// A client with owner as its callbacks' user data, which has no callbacks yet; null, with
// problem set to the line for the user, when it cannot be made.
mosquitto *newMqttClient(const BrokerSettings &broker, const std::string &clientId, void *owner,
                         int keepAliveSeconds, std::string &problem,
                         ClientUse use = ClientUse::Threaded);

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
