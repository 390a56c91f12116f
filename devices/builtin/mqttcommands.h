/*
 * The commands still owed to the devices on one broker: for each device the latest command the
 * broker has not acknowledged, published when there is a connection, and the device's own
 * reports of its state, which confirm that command or have it sent again (see DeviceWatch).
 *
 * A report longer than any firmware sends is not read: anyone on the broker may publish
 * megabytes on a device's topic, and parsing them as JSON would take hundreds. A checked device
 * not heard from at all soon after the first connection is told once: its topic may be wrong.
 *
 * The user of the library's broker link. Not locked itself: the link calls it under its one
 * lock, from the caller's thread and from the network thread's callbacks alike.
 */
#pragma once

#include "devicesfile.h"
#include "devicewatch.h"
#include "linkclock.h"
#include "linkuser.h"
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
#include <unordered_map>
#include <vector>

struct mosquitto;

namespace builtin {

// Far above the few hundred bytes of any firmware's report.
inline constexpr std::size_t kLargestReport = 4096;

// Whether a device of any MqttCommands in this process may have been left on: an off its broker
// has not acknowledged, or one its device has not confirmed where the device is checked (what
// the exit names). Kept without a lock, so that the switching thread can ask at any time.
bool anyDeviceMayBeOn();

class MqttCommands final : public mqtt::LinkUser
{
public:
    using Log = std::function<void(LineKind kind, const std::string &text)>;
    using Problem = std::function<void(const std::string &text)>;

    // problem, where given, also gets each line about a device the user should see to.
    MqttCommands(std::vector<MqttCommand> commands, const MqttTimings &timings,
                 std::shared_ptr<LinkClock> clock, Log log, Problem problem = {});
    ~MqttCommands() override;
    MqttCommands(const MqttCommands &) = delete;
    MqttCommands &operator=(const MqttCommands &) = delete;

    // More devices, numbered on from those before; the index of the first.
    std::size_t add(std::vector<MqttCommand> commands);
    // A device no longer listed as it is: its latest command is still seen through, but what it
    // does by itself is no longer told.
    void setListed(std::size_t device, bool listed);

    void request(std::size_t device, bool on);
    // Subscribes to the devices' reports and publishes every command owed on client.
    void connected(mosquitto *client) override;
    // What is to be published while held waits, and goes out at once when the hold ends.
    void holdPublishing() override;
    void publishHeld() override;
    // No more publishing: what was sent and not acknowledged is owed again.
    void disconnected() override;
    void acknowledged(int mid) override;
    void received(std::string_view topic, std::string_view payload);
    void received(const mqtt::Message &message) override;
    // Sends again what is due and tells what was not confirmed in time.
    void serviceDue() override;
    std::optional<LinkClock::time_point> nextDue() const override;

    // Nothing owed: at exit an off counts as owed until its device confirmed it, where the
    // device is checked.
    bool settled() const override;
    // At exit: names each device that may still be on.
    void tellStillOn(std::chrono::milliseconds exitWait);
    void exitWaitEnded(std::chrono::milliseconds exitWait) override { tellStillOn(exitWait); }

private:
    struct Owed
    {
        std::optional<bool> state; // none: the broker has the latest command
        int mid = 0;               // its packet id on this connection; MQTT ids start at 1
    };

    struct Device
    {
        MqttCommand command;
        Owed owed;
        std::optional<bool> latest;       // the latest command
        std::optional<DeviceWatch> watch; // none: a device that is not checked
        std::vector<std::string> topics;  // that it reports on
        bool listed = true;
        bool heard = false; // anything on its topics since the start
        bool toldUnheard = false;
        bool toldOversized = false;
        std::optional<LinkClock::time_point> unheardAt;
        bool mayBeOn = false; // as counted in anyDeviceMayBeOn
        int timerMid = 0;     // the on that also sets the device's timer, until the broker has it
    };

    // A topic a device reports on, and the device.
    struct Route
    {
        StateTopic report;
        std::size_t device;
    };

    void publish(std::size_t device);
    // The topics not subscribed to yet, from the first, on the connection.
    void subscribe(std::size_t firstTopic);
    void apply(std::size_t device, DeviceWatch::Outcome outcome);
    void armUnheard(Device &device, LinkClock::time_point now);
    void tellUnheard(Device &device);
    void tellProblem(const std::string &text);
    void countMayBeOn(Device &device);

    const MqttTimings m_timings;
    const std::shared_ptr<LinkClock> m_clock;
    const Log m_log;
    const Problem m_problem;
    std::vector<Device> m_devices;
    std::vector<Route> m_routes;
    // A chattering topic sends thousands a second: each finds its routes at once.
    struct TopicHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view topic) const
        {
            return std::hash<std::string_view>{}(topic);
        }
    };
    std::unordered_map<std::string, std::vector<std::size_t>, TopicHash, std::equal_to<>>
        m_routesByTopic;
    std::vector<std::string> m_subscriptions; // in the order they were first made
    // The timer each device keeps in flash (by its timerTopic), as this run last set it: set
    // again only when it changes, as each write wears the flash.
    std::unordered_map<std::string, std::string> m_timersSet;

    mosquitto *m_client = nullptr; // while connected
    bool m_wasConnected = false;   // a connection before this one
    bool m_holding = false;
    std::vector<std::size_t> m_held; // the devices whose command waits to be published
};

} // namespace builtin
