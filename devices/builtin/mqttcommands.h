/*
 * The commands still owed to the devices on one broker: for each device the latest command the
 * broker has not acknowledged, published when there is a connection, and the device's own
 * reports of its state, which confirm that command or have it sent again (see DeviceWatch).
 *
 * Not locked itself: its owner calls it under one lock, from the caller's thread and from the
 * network thread's callbacks alike.
 */
#pragma once

#include "devicesfile.h"
#include "devicewatch.h"
#include "linkclock.h"
#include "logline.h"
#include "mqttlink.h"
#include "statetopics.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct mosquitto;

namespace builtin {

class MqttCommands
{
public:
    using Log = std::function<void(LineKind kind, const std::string &text)>;

    MqttCommands(std::vector<MqttCommand> commands, const MqttTimings &timings,
                 std::shared_ptr<LinkClock> clock, Log log);

    void request(std::size_t device, bool on);
    // Subscribes to the devices' reports and publishes every command owed on client.
    void connected(mosquitto *client);
    // No more publishing: what was sent and not acknowledged is owed again.
    void disconnected();
    // The broker has the packet with id mid.
    void acknowledged(int mid);
    void received(std::string_view topic, std::string_view payload);
    // Sends again what is due and tells what was not confirmed in time.
    void serviceDue();
    std::optional<LinkClock::time_point> nextDue() const;

    // Nothing owed: at exit an off counts as owed until its device confirmed it, where the
    // device is checked.
    bool settled() const;
    // At exit: names each device that may still be on.
    void tellStillOn(std::chrono::milliseconds exitWait);

private:
    struct Owed
    {
        std::optional<bool> state; // none: the broker has the latest command
        int mid = 0;               // its packet id on this connection; MQTT ids start at 1
    };

    // A topic a device reports on, and the device.
    struct Route
    {
        StateTopic report;
        std::size_t device;
    };

    void publish(std::size_t device);
    void subscribe();
    void apply(std::size_t device, DeviceWatch::Outcome outcome);

    const std::vector<MqttCommand> m_commands;
    const int m_keepAliveSeconds;
    const std::shared_ptr<LinkClock> m_clock;
    const Log m_log;
    std::vector<Route> m_routes;
    std::vector<std::string> m_subscriptions;

    std::vector<Owed> m_owed;
    std::vector<std::optional<bool>> m_latest;         // the latest command of each device
    std::vector<std::optional<DeviceWatch>> m_watches; // none: a device that is not checked
    mosquitto *m_client = nullptr;                     // while connected
};

} // namespace builtin
