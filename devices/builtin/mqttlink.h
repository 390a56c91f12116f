/*
 * The MQTT side of the library: the broker link (mqtt/brokerlink.h) and, for each device, the
 * latest command that the broker has not yet acknowledged, and whether the device itself
 * confirmed it (see MqttCommands and DeviceWatch). Only the latest command per device is ever
 * sent: what is still owed is published again on each new connection.
 */
#pragma once

#include "brokerlink.h"
#include "devicesfile.h"
#include "linkclock.h"
#include "logline.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace builtin {

using mqtt::LinkClock;

// The link's own timings, and those of the devices' commands.
struct MqttTimings : mqtt::LinkTimings
{
    // Between sendings of an off its device has not confirmed: doubled after each.
    std::chrono::milliseconds firstResend{5000};
    std::chrono::milliseconds longestResend{300000};
    // After a change of a device's state nobody asked for, how long the next ones are counted
    // before they are told as one line.
    std::chrono::milliseconds unaskedSummary{60000};
    // How long a device's offline must stand before it is told: a broker that shuts down sends
    // every client's will just before our own connection drops.
    std::chrono::milliseconds presenceSettle{2000};
    // After a reconnection, how long the presences are gathered before those that differ from
    // what was told are told: the devices come back to a restarted broker in their own time.
    std::chrono::milliseconds presenceRegather{30000};
    // How long after the connection a checked device that has said nothing is told.
    std::chrono::milliseconds unheardWarning{30000};
};

struct MqttLinkOptions
{
    MqttTimings timings;
    std::shared_ptr<LinkClock> clock; // null: the steady clock
    // Where each line for the user goes, one event a line; null: standard error (writeLine).
    std::function<void(LineKind kind, const std::string &text)> log;
    // Also gets each line the user should see to in the window (a device never heard from, a
    // broker out of reach: see mqtt::LinkOptions::problem).
    // Called from the network thread.
    std::function<void(const std::string &text)> problem;
    // For tests: called on the network thread, with no lock held, before each wait for the
    // broker's traffic; held there, the network thread does nothing for the connection.
    std::function<void()> beforeNetworkWait;
};

class MqttCommands;

class MqttLink
{
public:
    MqttLink(BrokerSettings broker, std::vector<MqttCommand> commands,
             MqttLinkOptions options = {});
    // Tries to deliver the commands still owed for up to the broker's exit wait, reconnecting
    // at once rather than after the back-off, and names each device whose off command did not
    // get through. Never takes much longer than the exit wait, whatever the network does, and
    // with nothing owed it ends at once.
    ~MqttLink();
    MqttLink(const MqttLink &) = delete;
    MqttLink &operator=(const MqttLink &) = delete;

    // Never waits for the network: while connected, writes the command to the socket at once,
    // on the caller's thread, as far as the socket takes it without waiting; otherwise keeps the
    // command for the next connection. device is an index into the commands.
    void request(std::size_t device, bool on);
    // More devices on the same connection, numbered on from those before; the index of the
    // first. Their topics are listened to at once while connected.
    std::size_t add(std::vector<MqttCommand> commands);
    // A device the devices file no longer lists as it is: its latest command is still seen
    // through, and switching it goes on, but what it does by itself is no longer told.
    void setListed(std::size_t device, bool listed);

private:
    // Shared with the link's network thread, which may outlive the link when it is left behind.
    std::shared_ptr<MqttCommands> m_commands;
    std::unique_ptr<mqtt::BrokerLink> m_link;
};

} // namespace builtin
