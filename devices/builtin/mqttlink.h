/*
 * The MQTT side of the library: one broker connection, run on a network thread of its own, and
 * for each device the latest command that the broker has not yet acknowledged.
 *
 * Only the latest command per device is ever sent. libmosquitto keeps every unacknowledged
 * QoS 1 message of a client and sends it again when that client reconnects, also one that a
 * later command has overtaken, so each connection gets a client of its own that is thrown away
 * with it, and the commands still owed are published again on the next connection.
 */
#pragma once

#include "devicesfile.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace builtin {

class MqttLink
{
public:
    MqttLink(BrokerSettings broker, std::vector<MqttCommand> commands);
    // Gives commands just handed over a moment to be acknowledged, then disconnects.
    ~MqttLink();
    MqttLink(const MqttLink &) = delete;
    MqttLink &operator=(const MqttLink &) = delete;

    // Never waits for the network: publishes at once while connected, otherwise keeps the
    // command for the next connection. device is an index into the commands.
    void request(std::size_t device, bool on);

private:
    struct Owed
    {
        std::optional<bool> state; // none: the broker has the latest command
        int mid = 0;               // its packet id on this connection; MQTT ids start at 1
    };

    void run();
    mosquitto *newClient();
    void reportEnd(int result, int error);
    void report(const std::string &text);
    void publishLocked(std::size_t device);
    bool settledLocked() const;

    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    const BrokerSettings m_broker;
    const std::vector<MqttCommand> m_commands;
    const std::string m_clientId;
    const std::string m_address;

    // Shared with the caller's thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Owed> m_owed;
    mosquitto *m_client = nullptr; // set and cleared by the network thread
    bool m_connected = false;
    bool m_stopping = false;

    // The network thread's own: what ended the current connection.
    bool m_wasConnected = false;
    std::string m_refusal;
    std::string m_dropReason;
    std::string m_libraryError;
    std::string m_lastReport;

    std::thread m_thread;
};

} // namespace builtin
