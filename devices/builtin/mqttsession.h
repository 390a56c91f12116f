/*
 * The network thread's side of the MQTT link: one connection after another, each with a client
 * of its own, a back-off between failed ones, and the exit wait, in which the commands still
 * owed get their last chance.
 *
 * The client is not threaded, so that a command is written to the socket at once by the thread
 * that gives it, without waiting for the network thread. Every use of the client is under
 * m_mutex, and so is every callback: the network thread holds it only for the steps that never
 * wait (a read, a write, the keep-alive), never while it waits for traffic or connects.
 */
#pragma once

#include "devicesfile.h"
#include "linkclock.h"
#include "logline.h"
#include "mqttclient.h"
#include "mqttcommands.h"
#include "mqttlink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace builtin {

class MqttLink::Session
{
public:
    Session(BrokerSettings broker, std::vector<MqttCommand> commands, MqttLinkOptions options);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The network thread's loop, until the exit wait is over.
    void run();
    void request(std::size_t device, bool on);
    std::size_t add(std::vector<MqttCommand> commands);
    void setListed(std::size_t device, bool listed);
    // The exit wait, on the caller's thread; false when the network thread did not end in time.
    bool finish();

private:
    struct QueuedLine
    {
        LineKind kind;
        std::string text;
    };

    struct LoopEnd
    {
        int result;
        int error;
    };

    bool stopping();
    bool connectOnce();
    LoopEnd serve(mosquitto *client);
    int step(mosquitto *client, short events);
    void release(mosquitto *client);
    void waitBeforeRetry(std::chrono::milliseconds backOff);
    int loopWaitMs() const;
    // Has the network thread look again at what is owed and at the client.
    void wake();
    void drainWakes();
    mosquitto *newClient();
    void report(const std::string &text);
    void log(LineKind kind, const std::string &text);
    void problem(const std::string &text);
    // Writes the lines queued so far; never with m_mutex held.
    void writeLines();
    template <typename Work> void guarded(Work &&work) noexcept;
    void tellFailure(const char *what) noexcept;

    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    const BrokerSettings m_broker;
    const MqttTimings m_timings;
    const std::shared_ptr<LinkClock> m_clock;
    const std::function<void(LineKind, const std::string &)> m_log;
    const std::function<void(const std::string &)> m_problem;
    const std::string m_clientId;
    const std::string m_address;
    const std::function<void()> m_beforeNetworkWait;
    const int m_wake; // an eventfd that ends the network thread's wait for traffic

    // Shared with the caller's thread. m_mutex also guards every use of the client.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    MqttCommands m_commands;
    mosquitto *m_client = nullptr; // while connecting and connected; set by the network thread
    bool m_exiting = false;        // the exit wait has begun: no more back-off
    bool m_stopping = false;       // the exit wait is over
    bool m_finished = false;       // the network thread is done with everything but returning
    // A thread left behind tells nothing more: no one is there to read it.
    std::atomic<bool> m_silenced = false;

    // The lines told and not yet written, from any thread.
    std::mutex m_linesMutex;
    std::vector<QueuedLine> m_lines;
    std::mutex m_writingMutex; // one writer at a time, so that the lines keep their order
    std::string m_lastFailure; // under m_linesMutex: a callback may fail on the caller's thread

    // What ended the current connection: the network thread's, and the callbacks', which run
    // under m_mutex, also on the caller's thread.
    ConnectionEnd m_end;
    std::string m_lastReport; // the network thread's own
};

} // namespace builtin
