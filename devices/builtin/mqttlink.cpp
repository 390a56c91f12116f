#include "mqttlink.h"

#include <mosquitto.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace builtin {
namespace {

using namespace std::chrono_literals;

constexpr int kQos = 1;
constexpr bool kRetain = false;
constexpr int kKeepAliveSeconds = 30;
constexpr int kLoopTimeoutMs = 1000;
constexpr auto kFirstRetry = 1s;
constexpr auto kLongestRetry = 60s;
constexpr auto kFlushTime = 2s;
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

} // namespace

MqttLink::MqttLink(BrokerSettings broker, std::vector<MqttCommand> commands)
    : m_broker(std::move(broker)), m_commands(std::move(commands)),
      m_clientId(m_broker.clientId.empty() ? defaultClientId() : m_broker.clientId),
      m_address(address(m_broker)), m_owed(m_commands.size())
{
    mosquitto_lib_init();
    m_thread = std::thread(&MqttLink::run, this);
}

MqttLink::~MqttLink()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kFlushTime, [this] { return !m_connected || settledLocked(); });
        m_stopping = true;
        if (m_client)
            mosquitto_disconnect(m_client);
    }
    m_changed.notify_all();
    m_thread.join();
    mosquitto_lib_cleanup();
}

void MqttLink::request(std::size_t device, bool on)
{
    std::lock_guard lock(m_mutex);
    m_owed[device] = {on, 0};
    if (m_connected)
        publishLocked(device);
}

// With the client threaded, a publish only queues the packet and wakes the network thread.
void MqttLink::publishLocked(std::size_t device)
{
    Owed &owed = m_owed[device];
    const MqttCommand &command = m_commands[device];
    const std::string &payload = *owed.state ? command.payloadOn : command.payloadOff;
    int mid = 0;
    const int result = mosquitto_publish(m_client, &mid, command.topic.c_str(), int(payload.size()),
                                         payload.data(), kQos, kRetain);
    // A command that did not go out stays owed for the next connection.
    owed.mid = result == MOSQ_ERR_SUCCESS ? mid : 0;
    if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_NO_CONN) {
        std::fprintf(stderr, "MQTT: kan inte skicka till %s: %s\n", command.topic.c_str(),
                     mosquitto_strerror(result));
    }
}

bool MqttLink::settledLocked() const
{
    return std::ranges::none_of(m_owed, [](const Owed &owed) { return owed.state.has_value(); });
}

void MqttLink::run()
{
    auto delay = kFirstRetry;
    const auto stopping = [this] {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    };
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
            // Resolves the name here, on the network thread; the TCP connect itself does not wait.
            result = mosquitto_connect_async(client, m_broker.host.c_str(), m_broker.port,
                                             kKeepAliveSeconds);
            error = errno;
            while (result == MOSQ_ERR_SUCCESS && !stopping())
                result = mosquitto_loop(client, kLoopTimeoutMs, 1);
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
            delay = kFirstRetry;
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, delay, [this] { return m_stopping; });
        delay = std::min<std::chrono::seconds>(delay * 2, kLongestRetry);
    }
}

mosquitto *MqttLink::newClient()
{
    mosquitto *client = mosquitto_new(m_clientId.c_str(), true, this);
    if (!client) {
        report("MQTT: kan inte skapa en klient: " + std::string(std::strerror(errno)));
        return nullptr;
    }
    // Publishes come from the caller's thread while this thread runs the loop.
    mosquitto_threaded_set(client, true);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client, &MqttLink::onConnect);
    mosquitto_disconnect_callback_set(client, &MqttLink::onDisconnect);
    mosquitto_publish_callback_set(client, &MqttLink::onPublish);
    mosquitto_log_callback_set(client, &MqttLink::onLog);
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
               mosquitto_strerror(result));
        mosquitto_destroy(client);
        return nullptr;
    }
    return client;
}

void MqttLink::reportEnd(int result, int error)
{
    std::string reason;
    if (!m_refusal.empty())
        reason = "brokern nekade inloggningen: " + m_refusal;
    else if (result == MOSQ_ERR_TLS)
        reason = "TLS misslyckades: " +
                 (m_libraryError.empty() ? mosquitto_strerror(result) : m_libraryError);
    else if (!m_dropReason.empty())
        reason = m_dropReason;
    else if (result == MOSQ_ERR_ERRNO)
        reason = std::strerror(error);
    else
        reason = mosquitto_strerror(result);
    if (reason.ends_with('.'))
        reason.pop_back();
    report((m_wasConnected ? "MQTT: förbindelsen med " + m_address + " bröts: "
                           : "MQTT: kan inte ansluta till " + m_address + ": ") +
           reason + "; försöker igen");
}

// A problem that comes back at every retry is told once; a lost connection each time.
void MqttLink::report(const std::string &text)
{
    if (m_wasConnected || text != m_lastReport)
        std::fprintf(stderr, "%s\n", text.c_str());
    m_lastReport = text;
}

void MqttLink::onConnect(mosquitto *, void *self, int result)
{
    auto *link = static_cast<MqttLink *>(self);
    if (result != 0) {
        link->m_refusal = mosquitto_connack_string(result);
        return;
    }
    link->m_wasConnected = true;
    link->m_lastReport.clear();
    std::fprintf(stderr, "MQTT: ansluten till %s\n", link->m_address.c_str());
    std::lock_guard lock(link->m_mutex);
    link->m_connected = true;
    for (std::size_t device = 0; device < link->m_owed.size(); ++device) {
        if (link->m_owed[device].state)
            link->publishLocked(device);
    }
}

void MqttLink::onDisconnect(mosquitto *, void *self, int result)
{
    const int error = errno;
    auto *link = static_cast<MqttLink *>(self);
    link->m_dropReason =
        result == MOSQ_ERR_ERRNO ? std::strerror(error) : mosquitto_strerror(result);
    std::lock_guard lock(link->m_mutex);
    link->m_connected = false;
    for (Owed &owed : link->m_owed)
        owed.mid = 0;
}

void MqttLink::onPublish(mosquitto *, void *self, int mid)
{
    auto *link = static_cast<MqttLink *>(self);
    std::lock_guard lock(link->m_mutex);
    const auto owed = std::ranges::find(link->m_owed, mid, &Owed::mid);
    if (owed != link->m_owed.end())
        *owed = {};
    link->m_changed.notify_all();
}

void MqttLink::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<MqttLink *>(self)->m_libraryError = text;
}

} // namespace builtin
