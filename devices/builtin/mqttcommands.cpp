#include "mqttcommands.h"

#include "mqtterrors.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>

namespace builtin {
namespace {

constexpr int kQos = 1;
constexpr bool kRetain = false;

} // namespace

MqttCommands::MqttCommands(std::vector<MqttCommand> commands, const MqttTimings &timings,
                           std::shared_ptr<LinkClock> clock, Log log)
    : m_commands(std::move(commands)), m_keepAliveSeconds(timings.keepAliveSeconds),
      m_clock(std::move(clock)), m_log(std::move(log)), m_owed(m_commands.size()),
      m_latest(m_commands.size())
{
    for (std::size_t device = 0; device < m_commands.size(); ++device) {
        const MqttCommand &command = m_commands[device];
        std::vector<StateTopic> topics = stateTopics(command);
        m_watches.emplace_back();
        if (topics.empty())
            continue;
        m_watches.back().emplace(
            command.name, DeviceWatch::Timings{std::chrono::seconds(command.confirmWithinSeconds),
                                               timings.firstResend, timings.longestResend});
        for (StateTopic &topic : topics) {
            if (std::ranges::find(m_subscriptions, topic.topic) == m_subscriptions.end())
                m_subscriptions.push_back(topic.topic);
            m_routes.push_back({std::move(topic), device});
        }
    }
}

void MqttCommands::request(std::size_t device, bool on)
{
    m_latest[device] = on;
    m_owed[device] = {on, 0};
    if (m_watches[device])
        m_watches[device]->commanded(on, m_clock->now());
    if (m_client)
        publish(device);
}

void MqttCommands::connected(mosquitto *client)
{
    m_client = client;
    subscribe();
    for (std::size_t device = 0; device < m_owed.size(); ++device) {
        if (m_owed[device].state)
            publish(device);
    }
}

void MqttCommands::disconnected()
{
    m_client = nullptr;
    for (Owed &owed : m_owed)
        owed.mid = 0;
}

void MqttCommands::acknowledged(int mid)
{
    const auto owed = std::ranges::find(m_owed, mid, &Owed::mid);
    if (owed != m_owed.end())
        *owed = {};
}

void MqttCommands::received(std::string_view topic, std::string_view payload)
{
    const auto now = m_clock->now();
    for (const Route &route : m_routes) {
        if (route.report.topic != topic)
            continue;
        const std::optional<bool> said = readReport(route.report, payload);
        if (!said)
            continue;
        DeviceWatch &watch = *m_watches[route.device];
        apply(route.device, isAvailability(route.report.format) ? watch.availability(*said)
                                                                : watch.reported(*said, now));
    }
}

void MqttCommands::serviceDue()
{
    const auto now = m_clock->now();
    for (std::size_t device = 0; device < m_watches.size(); ++device) {
        if (m_watches[device])
            apply(device, m_watches[device]->due(now));
    }
}

std::optional<LinkClock::time_point> MqttCommands::nextDue() const
{
    std::optional<LinkClock::time_point> next;
    for (const auto &watch : m_watches) {
        if (const auto due = watch ? watch->nextDue() : std::nullopt)
            next = next ? std::min(*next, *due) : *due;
    }
    return next;
}

bool MqttCommands::settled() const
{
    const bool delivered =
        std::ranges::none_of(m_owed, [](const Owed &owed) { return owed.state.has_value(); });
    return delivered && std::ranges::none_of(m_watches, [](const auto &watch) {
               return watch && watch->offUnconfirmed();
           });
}

void MqttCommands::tellStillOn(std::chrono::milliseconds exitWait)
{
    for (std::size_t device = 0; device < m_owed.size(); ++device) {
        const MqttCommand &command = m_commands[device];
        // Only where the firmware can switch itself off is there something to advise.
        std::string stillOn = "; enheten kan fortfarande vara på";
        if (command.failsafeSeconds) {
            stillOn += " (failsafe_off stänger av den " +
                       secondsText(std::chrono::seconds(*command.failsafeSeconds)) +
                       " efter påslaget)";
        } else if (command.failsafeSupported) {
            stillOn += " (med failsafe_off stänger en enhet av sig själv)";
        }
        if (m_owed[device].state == false) {
            m_log(LineKind::Warning, command.name + ": avstängningen nådde inte fram inom " +
                                         secondsText(exitWait) + stillOn);
        } else if (m_watches[device] && m_watches[device]->offUnconfirmed()) {
            m_log(LineKind::Warning, command.name + ": har inte bekräftat av" + stillOn);
        }
    }
}

// With the client threaded, a publish only queues the packet and wakes the network thread.
void MqttCommands::publish(std::size_t device)
{
    Owed &owed = m_owed[device];
    const MqttCommand &command = m_commands[device];
    const std::string &payload = *owed.state ? command.payloadOn : command.payloadOff;
    int mid = 0;
    const int result = mosquitto_publish(m_client, &mid, command.topic.c_str(), int(payload.size()),
                                         payload.data(), kQos, kRetain);
    // A command that did not go out stays owed for the next connection.
    owed.mid = result == MOSQ_ERR_SUCCESS ? mid : 0;
    if (result == MOSQ_ERR_SUCCESS && m_watches[device])
        m_watches[device]->sent(m_clock->now());
    if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_NO_CONN) {
        m_log(LineKind::Warning, "MQTT: kan inte skicka till " + command.topic + ": " +
                                     connectionErrorText(result, errno, m_keepAliveSeconds));
    }
}

// Before the commands owed go out: the broker handles a client's packets in order, so that no
// report of what they did can come before the subscription.
void MqttCommands::subscribe()
{
    if (m_subscriptions.empty())
        return;
    std::vector<char *> topics;
    for (std::string &topic : m_subscriptions)
        topics.push_back(topic.data());
    const int result = mosquitto_subscribe_multiple(m_client, nullptr, int(topics.size()),
                                                    topics.data(), kQos, 0, nullptr);
    if (result != MOSQ_ERR_SUCCESS) {
        m_log(LineKind::Warning, "MQTT: kan inte lyssna efter enheternas tillstånd: " +
                                     connectionErrorText(result, errno, m_keepAliveSeconds));
    }
}

void MqttCommands::apply(std::size_t device, DeviceWatch::Outcome outcome)
{
    for (const DeviceWatch::Line &line : outcome.lines)
        m_log(line.kind, line.text);
    if (outcome.send && m_latest[device]) {
        m_owed[device] = {m_latest[device], 0};
        if (m_client)
            publish(device);
    }
}

} // namespace builtin
