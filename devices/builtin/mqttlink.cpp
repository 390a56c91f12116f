#include "mqttlink.h"

#include "mqttsession.h"

#include <mosquitto.h>
#include <openssl/crypto.h>

namespace builtin {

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

std::size_t MqttLink::add(std::vector<MqttCommand> commands)
{
    return m_session->add(std::move(commands));
}

void MqttLink::setListed(std::size_t device, bool listed)
{
    m_session->setListed(device, listed);
}

} // namespace builtin
