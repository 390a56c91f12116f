/*
 * What a link's connections are for: the commands of the device library, or what Home
 * Assistant is told. The link runs the connections and calls its user at each turn.
 *
 * Every call but deliver() is made with the link's one lock held, under which the user may use
 * the client it was given in connected() until disconnected(): on the network thread, or on the
 * caller's thread inside BrokerLink::change(), where a publish goes out at once.
 */
#pragma once

#include "linkclock.h"

#include <chrono>
#include <optional>
#include <string_view>

struct mosquitto;

namespace mqtt {

struct Message
{
    std::string_view topic;
    std::string_view payload; // as long as anyone on the broker made it
    bool retained = false;    // kept on the broker, not just published
};

class LinkUser
{
public:
    virtual ~LinkUser() = default;

    // The broker took the connection on client. From a libmosquitto callback, as are the next
    // three: what is to be published in there waits for publishHeld().
    virtual void connected(mosquitto *client) = 0;
    // The client is gone; what was sent on it and not acknowledged was not delivered.
    virtual void disconnected() = 0;
    // The broker has the packet with id mid.
    virtual void acknowledged(int mid) = 0;
    virtual void received(const Message &message) = 0;
    // Around a call into libmosquitto that may run the callbacks: a callback runs under a lock of
    // libmosquitto's own, under which a publish would take its other locks in another order than
    // a publish on the caller's thread does.
    virtual void holdPublishing() = 0;
    virtual void publishHeld() = 0;

    // The next moment the user has something to do, and that work.
    virtual std::optional<LinkClock::time_point> nextDue() const { return std::nullopt; }
    virtual void serviceDue() {}

    // The exit wait begins: it lasts until settled(), or for the link's exit wait at most, and
    // meanwhile the link reconnects at once rather than after the back-off.
    virtual void exiting() {}
    virtual bool settled() const = 0;
    // The exit wait is over, after exitWait at most; the connection ends next.
    virtual void exitWaitEnded(std::chrono::milliseconds /*exitWait*/) {}

    // On the network thread, with no lock held, after the lines told so far were written: what
    // the user gathered under the lock for someone who must not be called under it. Never once
    // the link is gone.
    virtual void deliver() {}
};

} // namespace mqtt
