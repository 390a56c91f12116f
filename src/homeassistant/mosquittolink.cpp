#include "mosquittolink.h"

#include "mqttclient.h"
#include "mqtterrors.h"

#include <mosquitto.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace homeassistant {
namespace {

using builtin::BrokerSettings;
using Clock = std::chrono::steady_clock;

constexpr int kQos = 1;
constexpr char kOnline[] = "online";
constexpr char kOffline[] = "offline";
// The longest the network thread waits for traffic before it looks again whether it stops.
constexpr int kLoopWaitMs = 1000;

// The client library's lines name MQTT; these belong to the Home Assistant connection, which
// is not the device library's.
std::string ownLine(const std::string &text)
{
    constexpr std::string_view kTheirs = "MQTT: ";
    return "Home Assistant: " + (text.starts_with(kTheirs) ? text.substr(kTheirs.size()) : text);
}

class Session
{
public:
    Session(BrokerSettings broker, LinkOptions options)
        : m_broker(std::move(broker)), m_options(std::move(options)),
          m_address(builtin::brokerAddress(m_broker))
    {
    }

    void run();
    void publish(const std::string &topic, const std::string &payload);
    void republish();
    // The clean stop, on the caller's thread; false when the network thread did not end in
    // time and is left behind.
    bool finish();

private:
    struct Kept
    {
        std::string topic;
        std::string payload;
    };

    mosquitto *newClient();
    void waitBeforeRetry(Clock::duration backOff);
    bool closing();
    bool stopping();
    // With m_mutex held, on a connected client.
    void send(mosquitto *client, const std::string &topic, const std::string &payload);
    void sendEverything(mosquitto *client);
    void report(const std::string &text);
    void log(LineKind kind, const std::string &text);
    void deliver(Received message);

    static void onConnect(mosquitto *client, void *self, int result);
    static void onDisconnect(mosquitto *client, void *self, int result);
    static void onPublish(mosquitto *client, void *self, int mid);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onLog(mosquitto *client, void *self, int level, const char *text);

    const BrokerSettings m_broker;
    const LinkOptions m_options;
    const std::string m_address;

    // Shared with the caller's thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Kept> m_kept;
    std::unordered_map<std::string, std::size_t> m_keptAt;
    mosquitto *m_client = nullptr;    // the network thread's current client
    mosquitto *m_connected = nullptr; // the same, once the broker accepted it
    std::set<int> m_unacknowledged;   // of the connected client
    bool m_closing = false;           // the clean stop has begun: no new connection
    bool m_stopping = false;          // the clean stop is over: the current connection ends
    bool m_finished = false;

    // The callbacks are never called once the link is gone.
    std::mutex m_callbackMutex;
    bool m_silenced = false;

    // The network thread's own.
    builtin::ConnectionEnd m_end;
    std::string m_lastReport;
};

void Session::publish(const std::string &topic, const std::string &payload)
{
    std::lock_guard lock(m_mutex);
    if (const auto at = m_keptAt.find(topic); at != m_keptAt.end()) {
        m_kept[at->second].payload = payload;
    } else {
        m_keptAt.emplace(topic, m_kept.size());
        m_kept.push_back({topic, payload});
    }
    if (m_connected)
        send(m_connected, topic, payload);
}

void Session::republish()
{
    std::lock_guard lock(m_mutex);
    if (m_connected)
        sendEverything(m_connected);
}

void Session::send(mosquitto *client, const std::string &topic, const std::string &payload)
{
    int mid = 0;
    if (mosquitto_publish(client, &mid, topic.c_str(), int(payload.size()), payload.data(), kQos,
                          true) == MOSQ_ERR_SUCCESS) {
        m_unacknowledged.insert(mid);
    }
}

void Session::sendEverything(mosquitto *client)
{
    send(client, m_options.availabilityTopic, kOnline);
    for (const Kept &kept : m_kept)
        send(client, kept.topic, kept.payload);
}

bool Session::finish()
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + m_options.timings.stopWait;
    m_closing = true;
    m_changed.notify_all();
    // A clean disconnect keeps the broker from sending the last will, so "offline" is sent
    // here, after everything before it.
    if (m_connected) {
        send(m_connected, m_options.availabilityTopic, kOffline);
        m_changed.wait_until(lock, deadline,
                             [this] { return !m_connected || m_unacknowledged.empty(); });
    }
    m_stopping = true;
    if (m_client)
        mosquitto_disconnect(m_client);
    m_changed.notify_all();
    const auto end = std::max(deadline, Clock::now()) + m_options.timings.endGrace;
    if (m_changed.wait_until(lock, end, [this] { return m_finished; }))
        return true;
    lock.unlock();
    std::lock_guard silence(m_callbackMutex);
    m_silenced = true;
    return false;
}

bool Session::closing()
{
    std::lock_guard lock(m_mutex);
    return m_closing;
}

bool Session::stopping()
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void Session::run()
{
    Clock::duration backOff = m_options.timings.firstRetry;
    while (!closing()) {
        m_end = {};
        int result = MOSQ_ERR_NOMEM;
        int error = 0;
        mosquitto *client = newClient();
        if (client) {
            errno = 0;
            // Resolves the broker's name here, on the network thread. A lookup that never ends
            // holds this thread, and the clean stop leaves it behind.
            result = mosquitto_connect_async(client, m_broker.host.c_str(), m_broker.port,
                                             m_options.timings.keepAliveSeconds);
            error = errno;
            // Only now may the stop disconnect it: the connect itself is not thread-safe.
            if (result == MOSQ_ERR_SUCCESS) {
                std::lock_guard lock(m_mutex);
                m_client = client;
            }
            while (result == MOSQ_ERR_SUCCESS && !stopping()) {
                result = mosquitto_loop(client, kLoopWaitMs, 1);
                error = errno;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_client = nullptr;
            m_connected = nullptr;
            m_unacknowledged.clear();
        }
        m_changed.notify_all();
        if (client)
            mosquitto_destroy(client);
        if (closing())
            break;
        if (client) {
            report(builtin::connectionEndText(m_end, result, error, m_address,
                                              m_options.timings.keepAliveSeconds));
        }
        if (m_end.wasConnected)
            backOff = m_options.timings.firstRetry;
        waitBeforeRetry(backOff);
        backOff = std::min<Clock::duration>(backOff * 2, m_options.timings.longestRetry);
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

void Session::waitBeforeRetry(Clock::duration backOff)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, backOff, [this] { return m_closing; });
}

mosquitto *Session::newClient()
{
    std::string problem;
    mosquitto *client = builtin::newMqttClient(m_broker, m_options.clientId, this,
                                               m_options.timings.keepAliveSeconds, problem);
    if (!client) {
        report(problem);
        return nullptr;
    }
    mosquitto_will_set(client, m_options.availabilityTopic.c_str(), int(sizeof kOffline - 1),
                       kOffline, kQos, true);
    mosquitto_connect_callback_set(client, &Session::onConnect);
    mosquitto_disconnect_callback_set(client, &Session::onDisconnect);
    mosquitto_publish_callback_set(client, &Session::onPublish);
    mosquitto_message_callback_set(client, &Session::onMessage);
    mosquitto_log_callback_set(client, &Session::onLog);
    return client;
}

// A problem that comes back at every retry is told once; a lost connection each time.
void Session::report(const std::string &text)
{
    if (m_end.wasConnected || text != m_lastReport)
        log(LineKind::Warning, ownLine(text));
    m_lastReport = text;
}

void Session::log(LineKind kind, const std::string &text)
{
    std::lock_guard lock(m_callbackMutex);
    if (!m_silenced && m_options.log)
        m_options.log(kind, text);
}

void Session::deliver(Received message)
{
    std::lock_guard lock(m_callbackMutex);
    if (!m_silenced && m_options.received)
        m_options.received(std::move(message));
}

void Session::onConnect(mosquitto *client, void *self, int result)
{
    auto *session = static_cast<Session *>(self);
    if (result != 0) {
        session->m_end.refusal = builtin::refusalText(result);
        return;
    }
    session->m_end.wasConnected = true;
    session->m_lastReport.clear();
    for (const std::string &topic : session->m_options.subscriptions)
        mosquitto_subscribe(client, nullptr, topic.c_str(), kQos);
    {
        std::lock_guard lock(session->m_mutex);
        // Connected only as the stop began: the availability the broker keeps is the last
        // will of the connection before, and stays so.
        if (!session->m_closing) {
            session->m_connected = client;
            session->sendEverything(client);
        }
    }
    session->log(LineKind::Info, "Home Assistant: ansluten till " + session->m_address);
}

void Session::onDisconnect(mosquitto *, void *self, int result)
{
    const int error = errno;
    auto *session = static_cast<Session *>(self);
    if (result != MOSQ_ERR_SUCCESS) {
        session->m_end.dropReason = builtin::connectionErrorText(
            result, error, session->m_options.timings.keepAliveSeconds);
    }
    std::lock_guard lock(session->m_mutex);
    session->m_connected = nullptr;
    session->m_unacknowledged.clear();
    session->m_changed.notify_all();
}

void Session::onPublish(mosquitto *, void *self, int mid)
{
    auto *session = static_cast<Session *>(self);
    std::lock_guard lock(session->m_mutex);
    session->m_unacknowledged.erase(mid);
    session->m_changed.notify_all();
}

void Session::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *session = static_cast<Session *>(self);
    Received received;
    received.topic = message->topic ? message->topic : "";
    received.length = std::size_t(std::max(message->payloadlen, 0));
    if (received.length <= session->m_options.payloadLimit)
        received.payload.assign(static_cast<const char *>(message->payload), received.length);
    received.retained = message->retain;
    session->deliver(std::move(received));
}

void Session::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<Session *>(self)->m_end.libraryError = text;
}

class MosquittoLink final : public Link
{
public:
    MosquittoLink(BrokerSettings broker, LinkOptions options)
        : m_session(std::make_shared<Session>(std::move(broker), std::move(options)))
    {
        // As the device library's link: OpenSSL set up on this thread registers no exit
        // cleanup that could run while the network thread still uses it.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        // Never cleaned up again: the device library's MQTT plugin may share libmosquitto.
        mosquitto_lib_init();
        m_thread = std::thread([session = m_session] { session->run(); });
    }

    ~MosquittoLink() override
    {
        if (m_session->finish())
            m_thread.join();
        else
            // The thread keeps the session alive and ends on its own once whatever holds it
            // returns; the plugin is never unloaded, so its code stays there for it.
            m_thread.detach();
    }
    MosquittoLink(const MosquittoLink &) = delete;
    MosquittoLink &operator=(const MosquittoLink &) = delete;

    void publish(const std::string &topic, const std::string &payload) override
    {
        m_session->publish(topic, payload);
    }
    void republish() override { m_session->republish(); }

private:
    std::shared_ptr<Session> m_session;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<Link> makeMosquittoLink(BrokerSettings broker, LinkOptions options)
{
    return std::make_unique<MosquittoLink>(std::move(broker), std::move(options));
}

} // namespace homeassistant
