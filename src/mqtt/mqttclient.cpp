/*
 * Makes a client ready to connect, and words the reason when one cannot be made or its connection
 * ends. Setup runs as a chain in which each step needs the success of the one before, so the first
 * failure is the one told. Both paths get their fallback wording from connectionErrorText() and
 * name the broker through brokerAddress() or an address passed in.
 */
#include "mqttclient.h"

#include "mqtterrors.h"
#include "mqtttexts.h"
#include "thisprocess.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace mqtt {
namespace {

constexpr int kVerifyPeer = 1; // OpenSSL's SSL_VERIFY_PEER
constexpr int kWillQos = 1;

} // namespace

std::string defaultClientId()
{
    std::string host = hostName();
    if (host.empty())
        host = "localhost";
    return "brisolva-" + host + "-" + processTag();
}

std::string brokerAddress(const BrokerSettings &broker)
{
    // A colon occurs in an IPv6 address but not in a host name or IPv4 address; unbracketed, it
    // would run into the port: "::1" and 1883 give "[::1]:1883".
    const bool ipv6 = broker.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

mosquitto *newMqttClient(const BrokerSettings &broker, const std::string &clientId, void *owner,
                         int keepAliveSeconds, const Will *will, std::string &problem)
{
    // The clean session (true) makes the broker forget subscriptions when the connection ends, so
    // they must be made again on each new one.
    mosquitto *client = mosquitto_new(clientId.c_str(), true, owner);
    if (!client) {
        problem = texts::cannotMakeClient(std::strerror(errno));
        return nullptr;
    }
    mosquitto_threaded_set(client, false);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    int result = MOSQ_ERR_SUCCESS;
    // An empty user name leaves the login out, even with a password set; an empty password goes as
    // null, meaning none.
    if (!broker.username.empty()) {
        result =
            mosquitto_username_pw_set(client, broker.username.c_str(),
                                      broker.password.empty() ? nullptr : broker.password.c_str());
    }
    // TLS is used only with a CA file; the broker's certificate must then verify and match its
    // host name.
    if (result == MOSQ_ERR_SUCCESS && !broker.cafile.empty()) {
        result =
            mosquitto_tls_set(client, broker.cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_opts_set(client, kVerifyPeer, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_insecure_set(client, false);
    }
    if (result == MOSQ_ERR_SUCCESS && will) {
        result = mosquitto_will_set(client, will->topic.c_str(), int(will->payload.size()),
                                    will->payload.data(), kWillQos, true);
    }
    if (result != MOSQ_ERR_SUCCESS) {
        problem = texts::cannotSetUpClient(brokerAddress(broker),
                                           connectionErrorText(result, errno, keepAliveSeconds));
        // The caller gets only null and could not free the client; on success it owns it.
        mosquitto_destroy(client);
        return nullptr;
    }
    return client;
}

std::string connectionEndText(const ConnectionEnd &end, int result, int error,
                              const std::string &address, int keepAliveSeconds)
{
    std::string reason;
    // The most specific reason wins: a refusal beats all, and the library's error line counts only
    // for a TLS result, since otherwise it may concern something else.
    if (!end.refusal.empty())
        reason = end.refusal;
    else if (result == MOSQ_ERR_TLS)
        reason = texts::tlsFailed(end.libraryError.empty()
                                      ? connectionErrorText(result, error, keepAliveSeconds)
                                      : end.libraryError);
    else if (!end.dropReason.empty())
        reason = end.dropReason;
    else
        reason = connectionErrorText(result, error, keepAliveSeconds);
    // The reason becomes part of a longer text, so one final full stop is dropped.
    if (reason.ends_with('.'))
        reason.pop_back();
    return end.wasConnected ? texts::connectionLost(address, reason)
                            : texts::cannotConnect(address, reason);
}

} // namespace mqtt
