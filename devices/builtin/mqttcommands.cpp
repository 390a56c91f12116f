#include "mqttcommands.h"

#include "builtintexts.h"
#include "mqtterrors.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

namespace builtin {

using mqtt::connectionErrorText;

namespace {

constexpr int kQos = 1;
constexpr bool kRetain = false;

// A write to a connection that is gone: the network thread tells the lost connection, and the
// next connection gets everything again.
bool connectionGone(int result)
{
    return result == MOSQ_ERR_NO_CONN || result == MOSQ_ERR_CONN_LOST || result == MOSQ_ERR_ERRNO ||
           result == MOSQ_ERR_TLS;
}

std::atomic<std::size_t> g_mayBeOn = 0; // devices, over every MqttCommands

} // namespace

bool anyDeviceMayBeOn()
{
    return g_mayBeOn.load() > 0;
}

MqttCommands::MqttCommands(std::vector<MqttCommand> commands, const MqttTimings &timings,
                           std::shared_ptr<LinkClock> clock, Log log, Problem problem)
    : m_timings(timings), m_clock(std::move(clock)), m_log(std::move(log)),
      m_problem(std::move(problem))
{
    add(std::move(commands));
}

MqttCommands::~MqttCommands()
{
    for (const Device &device : m_devices) {
        if (device.mayBeOn)
            --g_mayBeOn;
    }
}

void MqttCommands::countMayBeOn(Device &device)
{
    const bool mayBeOn =
        device.owed.state == false || (device.watch && device.watch->offUnconfirmed());
    if (mayBeOn != device.mayBeOn)
        mayBeOn ? ++g_mayBeOn : --g_mayBeOn;
    device.mayBeOn = mayBeOn;
}

std::size_t MqttCommands::add(std::vector<MqttCommand> commands)
{
    const std::size_t first = m_devices.size();
    const std::size_t firstTopic = m_subscriptions.size();
    for (MqttCommand &command : commands) {
        const std::size_t index = m_devices.size();
        Device &device = m_devices.emplace_back();
        device.command = std::move(command);
        std::vector<StateTopic> topics = stateTopics(device.command);
        if (topics.empty())
            continue;
        device.watch.emplace(
            device.command.name,
            DeviceWatch::Timings{std::chrono::seconds(device.command.confirmWithinSeconds),
                                 m_timings.firstResend, m_timings.longestResend,
                                 m_timings.unaskedSummary, m_timings.presenceSettle,
                                 m_timings.presenceRegather});
        for (StateTopic &topic : topics) {
            device.topics.push_back(topic.topic);
            auto [routes, fresh] = m_routesByTopic.try_emplace(topic.topic);
            if (fresh)
                m_subscriptions.push_back(topic.topic);
            routes->second.push_back(m_routes.size());
            m_routes.push_back({std::move(topic), index});
        }
    }
    if (m_client) {
        subscribe(firstTopic);
        const auto now = m_clock->now();
        for (std::size_t device = first; device < m_devices.size(); ++device)
            armUnheard(m_devices[device], now);
    }
    return first;
}

void MqttCommands::setListed(std::size_t device, bool listed)
{
    Device &entry = m_devices[device];
    entry.listed = listed;
    if (entry.watch)
        entry.watch->setQuiet(!listed);
    if (!listed)
        entry.unheardAt.reset();
    else if (m_client)
        armUnheard(entry, m_clock->now());
}

void MqttCommands::request(std::size_t device, bool on)
{
    Device &entry = m_devices[device];
    entry.latest = on;
    entry.owed = {on, 0};
    if (entry.watch)
        entry.watch->commanded(on, m_clock->now());
    countMayBeOn(entry);
    if (m_client)
        publish(device);
}

void MqttCommands::connected(mosquitto *client)
{
    m_client = client;
    const auto now = m_clock->now();
    for (Device &device : m_devices) {
        if (device.watch && m_wasConnected)
            device.watch->reconnected(now);
        armUnheard(device, now);
    }
    m_wasConnected = true;
    subscribe(0);
    for (std::size_t device = 0; device < m_devices.size(); ++device) {
        if (m_devices[device].owed.state)
            publish(device);
    }
}

void MqttCommands::holdPublishing()
{
    m_holding = true;
}

void MqttCommands::publishHeld()
{
    m_holding = false;
    for (const std::size_t device : std::exchange(m_held, {})) {
        // Once for each device, and not on a connection lost meanwhile: what is owed then goes
        // out on the next one.
        const Owed &owed = m_devices[device].owed;
        if (m_client && owed.state && owed.mid == 0)
            publish(device);
    }
}

void MqttCommands::disconnected()
{
    const bool wasConnected = m_client != nullptr;
    m_client = nullptr;
    for (Device &device : m_devices) {
        device.owed.mid = 0;
        device.timerMid = 0;
        if (!wasConnected)
            continue;
        // Heard or not, a device is given its time again on the next connection.
        device.unheardAt.reset();
        if (device.watch)
            device.watch->connectionLost();
    }
}

void MqttCommands::acknowledged(int mid)
{
    const auto owed =
        std::ranges::find(m_devices, mid, [](const Device &device) { return device.owed.mid; });
    if (owed != m_devices.end()) {
        owed->owed = {};
        countMayBeOn(*owed);
    }
    const auto timed =
        std::ranges::find(m_devices, mid, [](const Device &device) { return device.timerMid; });
    if (timed != m_devices.end()) {
        m_timersSet[timed->command.timerTopic] = timed->command.timerPayloadOn;
        timed->timerMid = 0;
    }
}

void MqttCommands::received(std::string_view topic, std::string_view payload)
{
    const auto routes = m_routesByTopic.find(topic);
    if (routes == m_routesByTopic.end())
        return;
    const auto now = m_clock->now();
    for (const std::size_t index : routes->second) {
        const Route &route = m_routes[index];
        Device &device = m_devices[route.device];
        device.heard = true;
        device.unheardAt.reset();
        // Checked before anything is parsed; one line per device is enough.
        if (payload.size() > kLargestReport) {
            if (device.listed && !device.toldOversized) {
                m_log(LineKind::Warning, texts::reportTooLarge(device.command.name, payload.size(),
                                                               route.report.topic, kLargestReport));
            }
            device.toldOversized = true;
            continue;
        }
        const std::optional<bool> said = readReport(route.report, payload);
        if (!said)
            continue;
        DeviceWatch &watch = *device.watch;
        apply(route.device, isAvailability(route.report.format) ? watch.availability(*said, now)
                                                                : watch.reported(*said, now));
    }
}

void MqttCommands::received(const mqtt::Message &message)
{
    received(message.topic, message.payload);
}

void MqttCommands::serviceDue()
{
    const auto now = m_clock->now();
    for (std::size_t device = 0; device < m_devices.size(); ++device) {
        Device &entry = m_devices[device];
        if (entry.unheardAt && now >= *entry.unheardAt)
            tellUnheard(entry);
        if (entry.watch)
            apply(device, entry.watch->due(now));
    }
}

std::optional<LinkClock::time_point> MqttCommands::nextDue() const
{
    std::optional<LinkClock::time_point> next;
    for (const Device &device : m_devices) {
        for (const auto &due :
             {device.watch ? device.watch->nextDue() : std::nullopt, device.unheardAt}) {
            if (due && (!next || *due < *next))
                next = due;
        }
    }
    return next;
}

bool MqttCommands::settled() const
{
    return std::ranges::none_of(m_devices, [](const Device &device) {
        return device.owed.state.has_value() || (device.watch && device.watch->offUnconfirmed());
    });
}

void MqttCommands::tellStillOn(std::chrono::milliseconds exitWait)
{
    for (const Device &device : m_devices) {
        const MqttCommand &command = device.command;
        // Only where the firmware can switch itself off is there something to advise.
        std::string stillOn = texts::mayStillBeOn();
        if (command.failsafeSeconds) {
            stillOn += texts::failsafeSwitchesOff(
                secondsText(std::chrono::seconds(*command.failsafeSeconds)));
        } else if (command.failsafeSupported) {
            stillOn += texts::failsafeWouldSwitchOff();
        }
        if (device.owed.state == false) {
            m_log(LineKind::Warning,
                  texts::offNotDelivered(command.name, secondsText(exitWait), stillOn));
        } else if (device.watch && device.watch->offUnconfirmed()) {
            m_log(LineKind::Warning, texts::offNotConfirmed(command.name, stillOn));
        }
    }
}

// From each connection on, a checked device has its time to be heard; one that never is, is
// told once. Its retained presence comes within moments, so a wrong topic shows long before
// its first switching.
void MqttCommands::armUnheard(Device &device, LinkClock::time_point now)
{
    if (device.watch && device.listed && !device.heard && !device.toldUnheard && !device.unheardAt)
        device.unheardAt = now + m_timings.unheardWarning;
}

void MqttCommands::tellUnheard(Device &device)
{
    device.unheardAt.reset();
    if (device.heard || device.toldUnheard || !device.listed)
        return;
    device.toldUnheard = true;
    const char *setting = device.command.preset.empty() ? "state_topic" : "topic";
    const std::string text = texts::unheard(device.command.name, device.topics, setting);
    m_log(LineKind::Warning, text);
    tellProblem(text);
}

void MqttCommands::tellProblem(const std::string &text)
{
    if (m_problem)
        m_problem(text);
}

// The client is not threaded: a publish writes the socket at once, on the calling thread, as far
// as the socket takes it without waiting.
void MqttCommands::publish(std::size_t device)
{
    if (m_holding) {
        m_held.push_back(device);
        return;
    }
    Device &entry = m_devices[device];
    Owed &owed = entry.owed;
    const MqttCommand &command = entry.command;
    const auto timer = m_timersSet.find(command.timerTopic);
    const bool setsTimer = *owed.state && !command.timerTopic.empty() &&
                           (timer == m_timersSet.end() || timer->second != command.timerPayloadOn);
    const std::string &topic = setsTimer ? command.timerTopic : command.topic;
    const std::string &payload = setsTimer     ? command.timerPayloadOn
                                 : *owed.state ? command.payloadOn
                                               : command.payloadOff;
    int mid = 0;
    const int result = mosquitto_publish(m_client, &mid, topic.c_str(), int(payload.size()),
                                         payload.data(), kQos, kRetain);
    // A command that did not go out stays owed for the next connection.
    owed.mid = result == MOSQ_ERR_SUCCESS ? mid : 0;
    entry.timerMid = setsTimer ? owed.mid : 0;
    if (result == MOSQ_ERR_SUCCESS && entry.watch)
        entry.watch->sent(m_clock->now());
    if (result != MOSQ_ERR_SUCCESS && !connectionGone(result)) {
        m_log(LineKind::Warning,
              texts::cannotPublish(command.topic,
                                   connectionErrorText(result, errno, m_timings.keepAliveSeconds)));
    }
}

// Before the commands owed go out: the broker handles a client's packets in order, so that no
// report of what they did can come before the subscription.
void MqttCommands::subscribe(std::size_t firstTopic)
{
    if (firstTopic >= m_subscriptions.size())
        return;
    std::vector<char *> topics;
    for (std::size_t topic = firstTopic; topic < m_subscriptions.size(); ++topic)
        topics.push_back(m_subscriptions[topic].data());
    const int result = mosquitto_subscribe_multiple(m_client, nullptr, int(topics.size()),
                                                    topics.data(), kQos, 0, nullptr);
    if (result != MOSQ_ERR_SUCCESS && !connectionGone(result)) {
        m_log(LineKind::Warning, texts::cannotSubscribe(connectionErrorText(
                                     result, errno, m_timings.keepAliveSeconds)));
    }
}

void MqttCommands::apply(std::size_t device, DeviceWatch::Outcome outcome)
{
    for (const DeviceWatch::Line &line : outcome.lines)
        m_log(line.kind, line.text);
    Device &entry = m_devices[device];
    if (outcome.send && entry.latest) {
        // An on not confirmed may not have reached the device, its timer with it.
        if (*entry.latest)
            m_timersSet.erase(entry.command.timerTopic);
        entry.owed = {entry.latest, 0};
        if (m_client)
            publish(device);
    }
    countMayBeOn(entry);
}

} // namespace builtin
