/*
 * One broker connection, run on a network thread of its own, for one user (linkuser.h): the
 * device library's commands, or what Home Assistant is told. Each connection gets a client of its
 * own that is thrown away with it: libmosquitto keeps every unacknowledged QoS 1 message of a
 * client and sends it again when that client reconnects, also one that a later message has
 * overtaken, so what is still owed is published again by the user on the next connection.
 *
 * Between failed connections the link backs off; at its end it gives what is owed the exit
 * wait, reconnecting at once, and waits for its network thread, which it leaves behind when that
 * is stuck in something no one can interrupt, such as a name lookup.
 *
 * The client is not threaded, so that a publish is written to the socket at once by the thread
 * that makes it, without waiting for the network thread. Every use of the client is under the
 * link's one lock, and so is every callback: the network thread holds it only for the steps that
 * never wait (a read, a write, the keep-alive), never while it waits for traffic or connects.
 */
#pragma once

#include "brokersection.h"
#include "linkclock.h"
#include "linkline.h"
#include "linkuser.h"
#include "mqttclient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace mqtt {

class LineQueue;

struct LinkTimings
{
    // Between failed connections: doubled after each, back to the first after a connection.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{60000};
    // Between attempts while the program exits: the broker may be back at any moment.
    std::chrono::milliseconds exitRetry{100};
    // How long after the exit wait the network thread may take to end before it is left
    // behind, stuck in something no one can interrupt, such as a name lookup.
    std::chrono::milliseconds endGrace{250};
    int keepAliveSeconds = 30;
    // For a clock moved by hand (tests): the longest the network thread waits for traffic before
    // it looks at that clock again. None: it waits for the keep-alive, the user's next due work
    // or a change, and at rest wakes only for the keep-alive.
    std::optional<std::chrono::milliseconds> longestLoopWait;
    // How long a lost connection may stay lost before it is a problem (see LinkOptions::problem):
    // a broker's restart takes a few seconds.
    std::chrono::milliseconds lossProblemAfter{30000};
};

struct LinkOptions
{
    LinkTimings timings;
    // The longest the exit wait lasts.
    std::chrono::milliseconds exitWait{5000};
    // What the link's own lines begin with: "MQTT: ansluten till ...".
    std::string label = "MQTT";
    std::optional<Will> will;
    std::shared_ptr<LinkClock> clock; // null: the steady clock
    // Where the lines go, the user's too; null: a queue onto standard error.
    std::shared_ptr<LineQueue> lines;
    // Also gets the link's lines a user should see to in the window: a connection that cannot be
    // made before the first one was, or for longer than lossProblemAfter after one was lost, each
    // told once until its reason changes, and the connection once it is back. Called on the
    // network thread; must never wait.
    std::function<void(const std::string &text)> problem;
    // For tests: called on the network thread, with no lock held, before each wait for the
    // broker's traffic; held there, the network thread does nothing for the connection.
    std::function<void()> beforeNetworkWait;
};

class BrokerLink
{
public:
    // Starts connecting at once. Throws std::runtime_error when the network thread cannot start.
    BrokerLink(BrokerSettings broker, std::shared_ptr<LinkUser> user, LinkOptions options = {});
    // The exit wait. Never takes much longer than the exit wait, whatever the network does, and
    // with nothing owed it ends at once.
    ~BrokerLink();
    BrokerLink(const BrokerLink &) = delete;
    BrokerLink &operator=(const BrokerLink &) = delete;

    // Runs change on the caller's thread with the link's lock held, so that it may use the
    // user's client, and then has the network thread look again at the client and at what is due.
    // Never waits for the network.
    template <typename Change> void change(Change &&change)
    {
        using Callable = std::remove_reference_t<Change>;
        changeLocked(&call<Callable>, const_cast<void *>(static_cast<const void *>(&change)));
    }

private:
    class Session;

    template <typename Change> static void call(void *change)
    {
        (*static_cast<Change *>(change))();
    }
    void changeLocked(void (*call)(void *), void *change);

    // Shared with the network thread, which may outlive the link when it is left behind.
    std::shared_ptr<Session> m_session;
    std::thread m_thread;
};

} // namespace mqtt
