/*
 * The network thread's side of the link: one connection after another, each with a client of
 * its own, a back-off between failed ones, and the exit wait, in which what is still owed gets
 * its last chance. Every use of the client and of the user is under m_mutex (see brokerlink.h).
 */
#pragma once

#include "brokerlink.h"
#include "linequeue.h"
#include "loopwait.h"
#include "networkwait.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct mosquitto;
struct mosquitto_message;

namespace mqtt {

class BrokerLink::Session
{
public:
    Session(BrokerSettings broker, std::shared_ptr<LinkUser> user, LinkOptions options);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The network thread's loop, until the exit wait is over.
    void run();
    void change(void (*call)(void *), void *change);
    // The exit wait, on the caller's thread; false when the network thread did not end in time.
    bool finish();

private:
    struct LoopEnd
    {
        int result;
        int error;
    };

    bool stopping();
    bool connectOnce();
    LoopEnd serve(mosquitto *client);
    int step(mosquitto *client);
    void release(mosquitto *client);
    void waitBeforeRetry(std::chrono::milliseconds backOff);
    int trafficWaitMs(const KeepAliveDue &keepAlive) const;
    mosquitto *newClient();
    void report(const std::string &text);
    void reportProblem(const std::string &text);
    void tellProblem(const std::string &text);
    void log(LineKind kind, const std::string &text);
    // Writes the lines queued so far and hands over what the user gathered; never with m_mutex
    // held, and only on the network thread.
    void writeLines();
    template <typename Work> void guarded(Work &&work) noexcept;
    void tellFailure(const char *what) noexcept;

    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    const BrokerSettings m_broker;
    const LinkTimings m_timings;
    const std::chrono::milliseconds m_exitWait;
    const std::string m_label;
    const std::optional<Will> m_will;
    const std::shared_ptr<LinkClock> m_clock;
    const std::shared_ptr<LineQueue> m_lines;
    const std::string m_clientId;
    const std::string m_address;
    const std::function<void()> m_beforeNetworkWait;
    NetworkWait m_wait; // woken for what the caller's thread changed

    // Shared with the caller's thread. m_mutex also guards every use of the client and the user.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::shared_ptr<LinkUser> m_user;
    mosquitto *m_client = nullptr; // while connecting and connected; set by the network thread
    bool m_exiting = false;        // the exit wait has begun: no more back-off
    bool m_stopping = false;       // the exit wait is over
    bool m_finished = false;       // the network thread is done with everything but returning

    std::mutex m_failureMutex;
    std::string m_lastFailure; // a callback may fail on the caller's thread

    // What ended the current connection: the network thread's, and the callbacks', which run
    // under m_mutex, also on the caller's thread.
    ConnectionEnd m_end;
    std::string m_lastReport; // the network thread's own

    // The problems told (see LinkOptions::problem); under m_mutex, as a connection is made in a
    // callback that may run on the caller's thread.
    const std::function<void(const std::string &)> m_problem;
    bool m_everConnected = false;
    std::optional<LinkClock::time_point> m_lostAt; // the connection is lost since
    std::string m_toldProblem;                     // none since the last connection: empty
};

} // namespace mqtt
