/*
 * What the program asks of its Home Assistant plugin, libbrisolva_homeassistant.so: the broker
 * and the [homeassistant] section of the devices file, and one MQTT connection that keeps the
 * latest retained message of each topic and sends them all again on every connection. The
 * plugin is built with the program from this same header, so C++ types may cross between them;
 * it uses no Qt, so that without the section nothing of libmosquitto or OpenSSL is mapped.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace homeassistant {

// A message on one of the link's subscriptions. A payload longer than the link's limit is not
// copied: only its length is told, so that a flood of large payloads costs nothing to refuse.
struct Received
{
    std::string topic;
    std::string payload; // empty when length is over the limit
    std::size_t length = 0;
    // Sent because it was kept on the broker, not because someone just published it.
    bool retained = false;
};

enum class LineKind
{
    Info,
    Warning,
};

struct LinkTimings
{
    // Between failed connections: doubled after each, back to the first after a connection.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{60000};
    int keepAliveSeconds = 30;
    // At a clean stop, for the broker to acknowledge what was published last, "offline" with it.
    std::chrono::milliseconds stopWait{2000};
    // How long after that the network thread may take to end before it is left behind, stuck
    // in something no one can interrupt, such as a name lookup.
    std::chrono::milliseconds endGrace{250};
};

struct LinkOptions
{
    std::string clientId;
    // Gets "online" (retained) on every connection, "offline" at a clean stop, and "offline" as
    // the broker's last will for a connection that ends otherwise.
    std::string availabilityTopic;
    std::vector<std::string> subscriptions;
    std::size_t payloadLimit = 64;
    LinkTimings timings;
    // Both are called on the network thread, never while the link holds a lock that publish()
    // takes, and never again once the link is destroyed.
    std::function<void(Received message)> received;
    std::function<void(LineKind kind, const std::string &text)> log;
    // Announce availability: "online" on every connection, "offline" at a clean stop and as the
    // last will. Off for a connection that only takes away what was kept.
    bool announce = true;
};

class Link
{
public:
    virtual ~Link() = default;
    // Retained, QoS 1. Never waits for the network: sent at once while connected, and in any
    // case kept, as the latest of its topic, for every later connection.
    virtual void publish(const std::string &topic, const std::string &payload) = 0;
    // Everything kept, again, in the order the topics were first published; "online" first.
    virtual void republish() = 0;
    // Once, not retained and not kept: sent at once while connected, and otherwise, up to a
    // few, at the next connection after what is kept.
    virtual void send(const std::string &topic, const std::string &payload) = 0;
};

// The devices file as the plugin read it.
struct FileSettings
{
    // Whether publishing can go on: the section and [broker] are without errors.
    bool usable = false;
    std::string discoveryPrefix; // "homeassistant" unless set
    std::string baseTopic;       // empty: not set
    std::string statusTopic;     // Home Assistant's birth topic: "homeassistant/status" unless set
    std::string name;            // the device's name in Home Assistant: "Brisolva" unless set
    // false: everything Brisolva has kept on the broker is to be taken away, nothing published.
    bool enabled = true;
    // The longest confirm_within of the devices, their default when none is longer.
    std::chrono::seconds longestConfirmWithin{5};
    std::vector<std::string> problems; // "FILE:LINE: text", ready to print
};

class Transport
{
public:
    virtual ~Transport() = default;
    virtual const FileSettings &settings() const = 0;
    // Starts connecting on a network thread of its own; only when settings() are usable.
    virtual std::unique_ptr<Link> connect(LinkOptions options) = 0;
    // Whether other, read from the file again, would connect as this one does.
    virtual bool sameBroker(const Transport &other) const = 0;
};

// The plugin's one entry point, found by kTransportFactory. May throw std::exception.
using TransportFactory = Transport *(*)(const std::string &devicesFile);
inline constexpr char kTransportFactory[] = "brisolvaHomeAssistantTransport";
inline constexpr char kPluginFile[] =
    BRISOLVA_MODULE_PREFIX "brisolva_homeassistant" BRISOLVA_MODULE_SUFFIX;

} // namespace homeassistant
