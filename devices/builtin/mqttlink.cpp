#include "mqttlink.h"

#include "devicewatch.h"
#include "mqtterrors.h"
#include "statetopics.h"

#include <mosquitto.h>
#include <openssl/crypto.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace builtin {
namespace {

constexpr int kQos = 1;
constexpr bool kRetain = false;
constexpr int kVerifyPeer = 1; // OpenSSL's SSL_VERIFY_PEER

// Two clients with one id knock each other off the broker, so each running program has its own.
std::string defaultClientId()
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::strcpy(host, "localhost");
    return "brisolva-" + std::string(host) + "-" + std::to_string(getpid());
}

std::string address(const BrokerSettings &broker)
{
    const bool ipv6 = broker.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

void writeToStandardError(LineKind kind, const std::string &text)
{
    writeLine(kind, text);
}

} // namespace

class MqttLink::Session
{
public:
    Session(BrokerSettings broker, std::vector<MqttCommand> commands, MqttLinkOptions options)
        : m_broker(std::move(broker)), m_commands(std::move(commands)), m_timings(options.timings),
          m_clock(options.clock ? std::move(options.clock) : steadyLinkClock()),
          m_log(options.log ? std::move(options.log) : writeToStandardError),
          m_clientId(m_broker.clientId.empty() ? defaultClientId() : m_broker.clientId),
          m_address(address(m_broker)), m_owed(m_commands.size()), m_latest(m_commands.size())
    {
        for (std::size_t device = 0; device < m_commands.size(); ++device) {
            const MqttCommand &command = m_commands[device];
            std::vector<StateTopic> topics = stateTopics(command);
            m_watches.emplace_back();
            if (topics.empty())
                continue;
            m_watches.back().emplace(
                command.name,
                DeviceWatch::Timings{std::chrono::seconds(command.confirmWithinSeconds),
                                     m_timings.firstResend, m_timings.longestResend});
            for (StateTopic &topic : topics) {
                if (std::ranges::find(m_subscriptions, topic.topic) == m_subscriptions.end())
                    m_subscriptions.push_back(topic.topic);
                m_routes.push_back({std::move(topic), device});
            }
        }
    }

    void run();
    void request(std::size_t device, bool on);
    // The exit wait, on the caller's thread; false when the network thread did not end in time.
    bool finish();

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

    bool stopping();
    void waitBeforeRetry(std::chrono::milliseconds backOff);
    int loopWaitMs();
    void serviceDue();
    void serviceDueLocked();
    mosquitto *newClient();
    void reportEnd(int result, int error);
    void report(const std::string &text);
    void log(LineKind kind, const std::string &text);
    void publishLocked(std::size_t device);
    void subscribeLocked();
    void applyLocked(std::size_t device, DeviceWatch::Outcome outcome);
    bool settledLocked() const;
    void tellStillOnLocked();

    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    const BrokerSettings m_broker;
    const std::vector<MqttCommand> m_commands;
    const MqttTimings m_timings;
    const std::shared_ptr<LinkClock> m_clock;
    const std::function<void(LineKind, const std::string &)> m_log;
    const std::string m_clientId;
    const std::string m_address;
    std::vector<Route> m_routes;
    std::vector<std::string> m_subscriptions;

    // Shared with the caller's thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Owed> m_owed;
    std::vector<std::optional<bool>> m_latest;         // the latest command of each device
    std::vector<std::optional<DeviceWatch>> m_watches; // none: a device that is not checked
    mosquitto *m_client = nullptr;                     // set and cleared by the network thread
    bool m_connected = false;
    bool m_exiting = false;  // the exit wait has begun: no more back-off
    bool m_stopping = false; // the exit wait is over
    bool m_finished = false; // the network thread is done with everything but returning
    // A thread left behind tells nothing more: no one is there to read it.
    std::atomic<bool> m_silenced = false;

    // The network thread's own: what ended the current connection.
    bool m_wasConnected = false;
    std::string m_refusal;
    std::string m_dropReason;
    std::string m_libraryError;
    std::string m_lastReport;
};

MqttLink::MqttLink(BrokerSettings broker, std::vector<MqttCommand> commands,
                   MqttLinkOptions options)
    : m_session(
          std::make_shared<Session>(std::move(broker), std::move(commands), std::move(options)))
{
    // OpenSSL sets itself up at its first use and registers its exit cleanup then. That would be
    // on the network thread at the first TLS connection, after the static that owns this link
    // had its destructor registered, so the cleanup would run first, while the network thread
    // still uses OpenSSL. Set up here, on the caller's thread, it registers no cleanup at all.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    mosquitto_lib_init();
    m_thread = std::thread([session = m_session] { session->run(); });
}

MqttLink::~MqttLink()
{
    if (m_session->finish()) {
        m_thread.join();
        mosquitto_lib_cleanup();
    } else {
        // The thread keeps the session alive and ends on its own once whatever holds it
        // returns; the library is never unloaded, so its code stays there for it.
        m_thread.detach();
    }
}

void MqttLink::request(std::size_t device, bool on)
{
    m_session->request(device, on);
}

void MqttLink::Session::request(std::size_t device, bool on)
{
    std::lock_guard lock(m_mutex);
    m_latest[device] = on;
    m_owed[device] = {on, 0};
    if (m_watches[device])
        m_watches[device]->commanded(on, m_clock->now());
    if (m_connected)
        publishLocked(device);
}

bool MqttLink::Session::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + m_broker.exitWait;
    std::unique_lock lock(m_mutex);
    m_exiting = true;
    m_changed.notify_all();
    m_changed.wait_until(lock, deadline, [this] { return settledLocked(); });
    tellStillOnLocked();
    m_stopping = true;
    if (m_client)
        mosquitto_disconnect(m_client);
    m_changed.notify_all();
    const auto end = std::max(deadline, std::chrono::steady_clock::now()) + m_timings.endGrace;
    if (m_changed.wait_until(lock, end, [this] { return m_finished; }))
        return true;
    m_silenced = true;
    return false;
}

void MqttLink::Session::tellStillOnLocked()
{
    constexpr const char *kStillOn =
        "; enheten kan fortfarande vara på (med failsafe_off stänger en enhet av sig själv)";
    for (std::size_t device = 0; device < m_owed.size(); ++device) {
        const std::string &name = m_commands[device].name;
        if (m_owed[device].state == false) {
            log(LineKind::Warning, name + ": avstängningen nådde inte fram inom " +
                                       secondsText(m_broker.exitWait) + kStillOn);
        } else if (m_watches[device] && m_watches[device]->offUnconfirmed()) {
            log(LineKind::Warning, name + ": har inte bekräftat av" + kStillOn);
        }
    }
}

// With the client threaded, a publish only queues the packet and wakes the network thread.
void MqttLink::Session::publishLocked(std::size_t device)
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
        log(LineKind::Warning, "MQTT: kan inte skicka till " + command.topic + ": " +
                                   connectionErrorText(result, errno, m_timings.keepAliveSeconds));
    }
}

// Before the commands owed go out: the broker handles a client's packets in order, so that no
// report of what they did can come before the subscription.
void MqttLink::Session::subscribeLocked()
{
    if (m_subscriptions.empty())
        return;
    std::vector<char *> topics;
    for (std::string &topic : m_subscriptions)
        topics.push_back(topic.data());
    const int result = mosquitto_subscribe_multiple(m_client, nullptr, int(topics.size()),
                                                    topics.data(), kQos, 0, nullptr);
    if (result != MOSQ_ERR_SUCCESS) {
        log(LineKind::Warning, "MQTT: kan inte lyssna efter enheternas tillstånd: " +
                                   connectionErrorText(result, errno, m_timings.keepAliveSeconds));
    }
}

void MqttLink::Session::applyLocked(std::size_t device, DeviceWatch::Outcome outcome)
{
    for (const DeviceWatch::Line &line : outcome.lines)
        log(line.kind, line.text);
    if (outcome.send && m_latest[device]) {
        m_owed[device] = {m_latest[device], 0};
        if (m_connected)
            publishLocked(device);
    }
}

// At exit an off is owed until its device confirmed it, where the device is checked.
bool MqttLink::Session::settledLocked() const
{
    const bool delivered =
        std::ranges::none_of(m_owed, [](const Owed &owed) { return owed.state.has_value(); });
    return delivered && std::ranges::none_of(m_watches, [](const auto &watch) {
               return watch && watch->offUnconfirmed();
           });
}

void MqttLink::Session::serviceDue()
{
    std::lock_guard lock(m_mutex);
    serviceDueLocked();
}

void MqttLink::Session::serviceDueLocked()
{
    const auto now = m_clock->now();
    for (std::size_t device = 0; device < m_watches.size(); ++device) {
        if (m_watches[device])
            applyLocked(device, m_watches[device]->due(now));
    }
}

// Until the next thing due, and no longer than the longest wait, so that a clock moved by hand
// is seen soon.
int MqttLink::Session::loopWaitMs()
{
    std::lock_guard lock(m_mutex);
    auto wait = m_timings.longestLoopWait;
    const auto now = m_clock->now();
    for (const auto &watch : m_watches) {
        if (const auto due = watch ? watch->nextDue() : std::nullopt) {
            wait =
                std::min(wait, std::max(std::chrono::milliseconds(0),
                                        std::chrono::ceil<std::chrono::milliseconds>(*due - now)));
        }
    }
    return int(wait.count());
}

bool MqttLink::Session::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void MqttLink::Session::run()
{
    auto backOff = m_timings.firstRetry;
    while (!stopping()) {
        m_wasConnected = false;
        m_refusal.clear();
        m_dropReason.clear();
        m_libraryError.clear();
        int result = MOSQ_ERR_NOMEM;
        int error = 0;
        mosquitto *client = newClient();
        if (client) {
            {
                std::lock_guard lock(m_mutex);
                m_client = client;
            }
            errno = 0;
            // Resolves the name here, on the network thread; the TCP connect itself does not
            // wait. A lookup that never ends holds this thread, and the exit leaves it behind.
            result = mosquitto_connect_async(client, m_broker.host.c_str(), m_broker.port,
                                             m_timings.keepAliveSeconds);
            error = errno;
            while (result == MOSQ_ERR_SUCCESS && !stopping()) {
                result = mosquitto_loop(client, loopWaitMs(), 1);
                error = errno;
                serviceDue();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_client = nullptr;
            m_connected = false;
            for (Owed &owed : m_owed)
                owed.mid = 0;
        }
        m_changed.notify_all();
        if (client)
            mosquitto_destroy(client);
        if (stopping())
            break;
        if (client)
            reportEnd(result, error);
        if (m_wasConnected)
            backOff = m_timings.firstRetry;
        waitBeforeRetry(backOff);
        backOff = std::min(backOff * 2, m_timings.longestRetry);
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

// At exit the back-off no longer counts: each moment the broker is not tried may be the one
// it came back in.
void MqttLink::Session::waitBeforeRetry(std::chrono::milliseconds backOff)
{
    std::unique_lock lock(m_mutex);
    const bool exiting = m_exiting;
    const auto deadline = m_clock->now() + (exiting ? m_timings.exitRetry : backOff);
    while (!m_stopping && m_exiting == exiting && m_clock->now() < deadline) {
        auto until = deadline;
        for (const auto &watch : m_watches) {
            if (const auto due = watch ? watch->nextDue() : std::nullopt)
                until = std::min(until, *due);
        }
        m_clock->waitUntil(lock, m_changed, until);
        serviceDueLocked();
    }
}

mosquitto *MqttLink::Session::newClient()
{
    mosquitto *client = mosquitto_new(m_clientId.c_str(), true, this);
    if (!client) {
        report("MQTT: kan inte skapa en klient: " + std::string(std::strerror(errno)));
        return nullptr;
    }
    // Publishes come from the caller's thread while this thread runs the loop.
    mosquitto_threaded_set(client, true);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client, &Session::onConnect);
    mosquitto_disconnect_callback_set(client, &Session::onDisconnect);
    mosquitto_publish_callback_set(client, &Session::onPublish);
    mosquitto_message_callback_set(client, &Session::onMessage);
    mosquitto_log_callback_set(client, &Session::onLog);
    int result = MOSQ_ERR_SUCCESS;
    if (!m_broker.username.empty()) {
        result = mosquitto_username_pw_set(client, m_broker.username.c_str(),
                                           m_broker.password.empty() ? nullptr
                                                                     : m_broker.password.c_str());
    }
    if (result == MOSQ_ERR_SUCCESS && !m_broker.cafile.empty()) {
        result =
            mosquitto_tls_set(client, m_broker.cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_opts_set(client, kVerifyPeer, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_insecure_set(client, false);
    }
    if (result != MOSQ_ERR_SUCCESS) {
        report("MQTT: kan inte ställa in klienten för " + m_address + ": " +
               connectionErrorText(result, errno, m_timings.keepAliveSeconds));
        mosquitto_destroy(client);
        return nullptr;
    }
    return client;
}

void MqttLink::Session::reportEnd(int result, int error)
{
    std::string reason;
    if (!m_refusal.empty())
        reason = m_refusal;
    else if (result == MOSQ_ERR_TLS)
        reason =
            "TLS misslyckades: " +
            (m_libraryError.empty() ? connectionErrorText(result, error, m_timings.keepAliveSeconds)
                                    : m_libraryError);
    else if (!m_dropReason.empty())
        reason = m_dropReason;
    else
        reason = connectionErrorText(result, error, m_timings.keepAliveSeconds);
    if (reason.ends_with('.'))
        reason.pop_back();
    report((m_wasConnected ? "MQTT: förbindelsen med " + m_address + " bröts: "
                           : "MQTT: kan inte ansluta till " + m_address + ": ") +
           reason + "; försöker igen");
}

// A problem that comes back at every retry is told once; a lost connection each time.
void MqttLink::Session::report(const std::string &text)
{
    if (m_wasConnected || text != m_lastReport)
        log(LineKind::Warning, text);
    m_lastReport = text;
}

void MqttLink::Session::log(LineKind kind, const std::string &text)
{
    if (!m_silenced)
        m_log(kind, text);
}

void MqttLink::Session::onConnect(mosquitto *, void *self, int result)
{
    auto *session = static_cast<Session *>(self);
    if (result != 0) {
        session->m_refusal = refusalText(result);
        return;
    }
    session->m_wasConnected = true;
    session->m_lastReport.clear();
    session->log(LineKind::Info, "MQTT: ansluten till " + session->m_address);
    std::lock_guard lock(session->m_mutex);
    session->m_connected = true;
    session->subscribeLocked();
    for (std::size_t device = 0; device < session->m_owed.size(); ++device) {
        if (session->m_owed[device].state)
            session->publishLocked(device);
    }
}

void MqttLink::Session::onDisconnect(mosquitto *, void *self, int result)
{
    const int error = errno;
    auto *session = static_cast<Session *>(self);
    if (result != MOSQ_ERR_SUCCESS) {
        session->m_dropReason =
            connectionErrorText(result, error, session->m_timings.keepAliveSeconds);
    }
    std::lock_guard lock(session->m_mutex);
    session->m_connected = false;
    for (Owed &owed : session->m_owed)
        owed.mid = 0;
}

void MqttLink::Session::onPublish(mosquitto *, void *self, int mid)
{
    auto *session = static_cast<Session *>(self);
    std::lock_guard lock(session->m_mutex);
    const auto owed = std::ranges::find(session->m_owed, mid, &Owed::mid);
    if (owed != session->m_owed.end())
        *owed = {};
    session->m_changed.notify_all();
}

void MqttLink::Session::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *session = static_cast<Session *>(self);
    const std::string_view topic(message->topic);
    const std::string_view payload(static_cast<const char *>(message->payload),
                                   std::size_t(std::max(message->payloadlen, 0)));
    std::lock_guard lock(session->m_mutex);
    const auto now = session->m_clock->now();
    for (const Route &route : session->m_routes) {
        if (route.report.topic != topic)
            continue;
        const std::optional<bool> said = readReport(route.report, payload);
        if (!said)
            continue;
        DeviceWatch &watch = *session->m_watches[route.device];
        session->applyLocked(route.device, isAvailability(route.report.format)
                                               ? watch.availability(*said)
                                               : watch.reported(*said, now));
    }
    session->m_changed.notify_all();
}

void MqttLink::Session::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<Session *>(self)->m_libraryError = text;
}

} // namespace builtin
