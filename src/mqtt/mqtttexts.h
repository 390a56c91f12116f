#pragma once

#include <string>

// Every text of the broker link that a user sees, in Swedish as the program writes it, but for
// the reasons of libmosquitto's errors, which mqtterrors.h gives. This part has no Qt, so no
// tr(): the texts stand here, in one place, for a translation to start from.
namespace mqtt::texts {

// A line of a link: "MQTT: ansluten till 127.0.0.1:1883".
std::string labelled(const std::string &label, const std::string &text);
std::string connected(const std::string &address);
std::string connectedAgain(const std::string &address);
// reason: why the last attempt failed, as connectionEnd gives it.
std::string lostFor(const std::string &address, long long seconds, const std::string &reason);
std::string connectionLost(const std::string &address, const std::string &reason);
std::string cannotConnect(const std::string &address, const std::string &reason);
std::string tlsFailed(const std::string &reason);
std::string cannotMakeClient(const std::string &reason);
std::string cannotSetUpClient(const std::string &address, const std::string &reason);
std::string cannotStartNetworkThread(const std::string &reason);
// what: the exception's own text, or unknownFailure().
std::string workSkipped(const std::string &what);
// Without allocating: it is told where memory may have run out.
const char *unknownFailure();

} // namespace mqtt::texts
